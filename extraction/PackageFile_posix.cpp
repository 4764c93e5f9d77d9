#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ExtractError.h"
#include "PackageFile.h"
#include "Utf8Path.h"

namespace korvalin {

PackageFile::PackageFile(const std::filesystem::path& path) {
  const auto fail = [&path](std::error_code reason = {}) {
    return ExtractError::CannotOpenFile(Utf8FromPath(path), reason);
  };
  // O_NONBLOCK keeps a FIFO from blocking the open; anything but a regular
  // file is refused right after.
  file_ = NativeFile(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!file_.IsOpen()) {
    throw fail(std::error_code(errno, std::generic_category()));
  }
  const std::optional<FileFacts> facts = file_.Facts();
  if (!facts || !facts->regular) {
    throw fail();
  }
  const int flags = ::fcntl(file_.Get(), F_GETFL);
  if (flags == -1 || ::fcntl(file_.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1) {
    throw fail();
  }
  size_ = facts->size;
  identity_ = facts->identity;
}

std::size_t PackageFile::ReadAt(std::uint64_t offset, std::span<unsigned char> into) const {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::pread(file_.Get(), into.data() + done, into.size() - done,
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
