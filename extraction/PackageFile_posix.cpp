// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ExtractError.h"
#include "NativeFile_posix.h"
#include "PackageFile.h"

namespace korvalin {

// O_NONBLOCK keeps a FIFO from blocking the open; anything but a regular file
// is refused by the caller. Reads then block as usual.
NativeFile PackageFile::OpenForReading(const std::filesystem::path& path, std::error_code& reason) {
  NativeFile fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  const int flags = fd.IsOpen() ? ::fcntl(Descriptor(fd), F_GETFL) : -1;
  if (flags == -1 || ::fcntl(Descriptor(fd), F_SETFL, flags & ~O_NONBLOCK) == -1) {
    reason = std::error_code(errno, std::generic_category());
    return {};
  }
  return fd;
}

std::size_t PackageFile::ReadAt(std::uint64_t offset, std::span<unsigned char> into) const {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::pread(Descriptor(file_), into.data() + done, into.size() - done,
                                static_cast<off_t>(offset + done));
    if (got == 0) {
      break;
    }
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw ExtractError::StreamReadError();
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace korvalin
