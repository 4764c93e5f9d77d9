/*
 * Closes a POSIX descriptor; any negative descriptor given counts as no file.
 */
#include <unistd.h>

#include "NativeFile.h"

namespace korvalin {

NativeFile::NativeFile(Handle handle) : handle_(handle < 0 ? kNone : handle) {}

bool NativeFile::Close() {
  if (handle_ == kNone) {
    return true;
  }
  return ::close(std::exchange(handle_, kNone)) == 0;
}

}  // namespace korvalin
