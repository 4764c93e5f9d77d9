/*
 * Closes a Windows handle with CloseHandle; INVALID_HANDLE_VALUE given to the constructor counts
 * as no file.
 */
#include <windows.h>

#include "NativeFile.h"

namespace korvalin {

NativeFile::NativeFile(Handle handle) : handle_(handle == INVALID_HANDLE_VALUE ? kNone : handle) {}

bool NativeFile::Close() {
  if (handle_ == kNone) {
    return true;
  }
  return ::CloseHandle(std::exchange(handle_, kNone)) != 0;
}

}  // namespace korvalin
