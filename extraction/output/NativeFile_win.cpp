// SPDX-License-Identifier: MIT
#include "NativeFile_win.h"

#include <windows.h>

namespace korvalin {

std::optional<FileFacts> NativeFile::Facts() const {
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle_ == kNone || ::GetFileInformationByHandle(SystemHandle(handle_), &information) == 0) {
    return std::nullopt;
  }
  // Only a disk-type handle that is not a folder counts as regular, so pipes and character devices
  // are excluded.
  const bool regular = ::GetFileType(SystemHandle(handle_)) == FILE_TYPE_DISK &&
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // The size joins two 32-bit halves: high 1 and low 0x10 give 0x100000010.
  return FileFacts{regular,
                   (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow,
                   IdentityOf(information)};
}

bool NativeFile::Close() {
  if (handle_ == kNone) {
    return true;
  }
  // The handle is cleared first, so it is released once even when CloseHandle fails.
  return ::CloseHandle(SystemHandle(std::exchange(handle_, kNone))) != 0;
}

}  // namespace korvalin
