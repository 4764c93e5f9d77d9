// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "ExtractError.h"
#include "NativeFile_posix.h"
#include "PackageFile.h"

namespace korvalin {

// O_NONBLOCK keeps a FIFO from blocking the open; anything but a regular file
// is refused by the caller. Reads then block as usual.
NativeFile PackageFile::OpenForReading(const std::filesystem::path& path, std::error_code& reason) {
  // O_CLOEXEC keeps the descriptor from programs this one starts.
  NativeFile fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  const int flags = fd.IsOpen() ? ::fcntl(Descriptor(fd), F_GETFL) : -1;
  // A failed open, or a failure to clear O_NONBLOCK, returns no file, with errno as the reason.
  if (flags == -1 || ::fcntl(Descriptor(fd), F_SETFL, flags & ~O_NONBLOCK) == -1) {
    reason = std::error_code(errno, std::generic_category());
    return {};
  }
  return fd;
}

bool PackageFile::IsCached(std::uint64_t offset, std::uint64_t length) const {
  const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // Mappings start on a page: with 4096-byte pages, offset 5000 and length 100 map 1004 bytes from
  // 4096.
  const std::uint64_t first = offset / page * page;
  const std::uint64_t span = offset + length - first;
  // Nothing to check, or a span too large to map, counts as cached.
  if (length == 0 || span > std::numeric_limits<std::size_t>::max()) {
    return true;
  }
  // Mapping a range and asking which of its pages are in memory touches
  // none of them.
  void* const mapped = ::mmap(nullptr, static_cast<std::size_t>(span), PROT_READ, MAP_SHARED,
                              Descriptor(file_), static_cast<off_t>(first));
  if (mapped == MAP_FAILED) {
    return true;
  }
  // mincore gives one byte per page, so the span is rounded up to whole pages.
  std::vector<unsigned char> resident(static_cast<std::size_t>((span + page - 1) / page));
  const bool known = ::mincore(mapped, static_cast<std::size_t>(span), resident.data()) == 0;
  ::munmap(mapped, static_cast<std::size_t>(span));
  // Bit 0 of each byte marks a page in memory; one page missing makes the range uncached.
  return !known || std::all_of(resident.begin(), resident.end(),
                               [](unsigned char pageState) { return (pageState & 1) != 0; });
}

std::size_t PackageFile::ReadAt(std::uint64_t offset, std::span<unsigned char> into) const {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::pread(Descriptor(file_), into.data() + done, into.size() - done,
                                static_cast<off_t>(offset + done));
    // Zero bytes means the file ended: the count so far is returned, fewer than asked.
    if (got == 0) {
      break;
    }
    if (got < 0) {
      // An interrupted read is retried at the same place.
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
