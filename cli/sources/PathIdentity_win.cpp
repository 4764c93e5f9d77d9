// SPDX-License-Identifier: MIT
#include <windows.h>

#include "NativeFile_win.h"
#include "PathIdentity.h"

namespace korvalin::cli {

// Opened for its attributes only, which neither reads it nor stands in the
// way of anyone else.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) {
  const NativeFile file = AdoptHandle(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (const std::optional<FileFacts> facts = file.Facts()) {
    return facts->identity;
  }
  return std::nullopt;
}

std::optional<FileIdentity> IdentityOfStandardOutput() {
  // Asked of the process's own handle, which stays open.
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(::GetStdHandle(STD_OUTPUT_HANDLE), &information) == 0) {
    return std::nullopt;
  }
  return IdentityOf(information);
}

std::optional<FileIdentity> IdentityOfStandardInput() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(input) != FILE_TYPE_DISK ||
      ::GetFileInformationByHandle(input, &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return IdentityOf(information);
}

}  // namespace korvalin::cli
