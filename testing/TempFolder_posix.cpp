// SPDX-License-Identifier: MIT
#include <stdlib.h>

#include <stdexcept>
#include <string>

#include "TempFolder.h"

namespace korvalin::testing {

std::filesystem::path MakeScratchFolder() {
  // mkdtemp swaps the XXXXXX for unique characters in place and makes the folder, so pattern ends
  // up holding the folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "korvalin-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  return pattern;
}

}  // namespace korvalin::testing
