// SPDX-License-Identifier: MIT
#include "NativeFile_posix.h"

#include <sys/stat.h>
#include <unistd.h>

namespace korvalin {

std::optional<FileFacts> NativeFile::Facts() const {
  struct stat status {};
  // With no file or a failing fstat there are no facts, rather than zeroed ones.
  if (handle_ == kNone || ::fstat(Descriptor(handle_), &status) != 0) {
    return std::nullopt;
  }
  return FileFacts{S_ISREG(status.st_mode), static_cast<std::uint64_t>(status.st_size),
                   IdentityOf(status)};
}

bool NativeFile::Close() {
  if (handle_ == kNone) {
    return true;
  }
  // The handle is cleared before close, so a failed close is not retried and a second Close
  // returns true.
  return ::close(Descriptor(std::exchange(handle_, kNone))) == 0;
}

}  // namespace korvalin
