/*
 * Closes the owned descriptor once, clearing it first so a failed close is never retried.
 */
#include "FileDescriptor.h"

#include <unistd.h>

namespace korvalin {

bool FileDescriptor::Close() {
  if (fd_ < 0) {
    return true;
  }
  return ::close(std::exchange(fd_, -1)) == 0;
}

}  // namespace korvalin
