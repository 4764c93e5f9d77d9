// SPDX-License-Identifier: MIT
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "TempFolder.h"

namespace korvalin::testing {

// A name from the process id and a count within the process cannot collide
// with another run's; CreateDirectoryW fails rather than reuse a folder.
std::filesystem::path MakeScratchFolder() {
  static std::atomic<unsigned long> count = 0;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("korvalin-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++count) +
       "-" + std::to_string(::GetTickCount64()));
  if (::CreateDirectoryW(folder.c_str(), nullptr) == 0) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  return folder;
}

}  // namespace korvalin::testing
