// SPDX-License-Identifier: MIT
#include <iterator>

#include "SystemFolder.h"

namespace korvalin {

bool IsSystemFolder(const std::filesystem::path& folder) {
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
  if (error) {
    return false;  // then writing there fails with its own reason
  }
  if (!real.has_root_directory() || std::distance(real.begin(), real.end()) < 2) {
    return false;
  }
  const std::filesystem::path top = *std::next(real.begin());  // the part after "/"
  return top == "dev" || top == "proc" || top == "sys";
}

}  // namespace korvalin
