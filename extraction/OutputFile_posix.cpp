#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "ExtractError.h"
#include "NativeFile_posix.h"
#include "OutputFile.h"

namespace korvalin {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr std::uint64_t kLargestCopyCall = std::uint64_t{1} << 30;
// Below this, a read into memory and a write cost less than asking the
// kernel to copy between the files.
constexpr std::uint64_t kKernelCopyThreshold = std::uint64_t{1} << 20;

}  // namespace

// Opens without truncating first, so that a file which turns out to be the
// package itself is left as it is.
NativeFile OutputFile::OpenReplacing(const std::filesystem::path& path, const std::string& name,
                                     const PackageFile& package) {
  NativeFile fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kNewFileMode));
  const std::optional<FileFacts> facts = fd.Facts();
  if (!facts || !facts->regular || facts->identity == package.Identity() ||
      (facts->size > 0 && ::ftruncate(Descriptor(fd), 0) != 0)) {
    throw ExtractError::CannotCreateFile(name);
  }
  return fd;
}

// Creates the file only when nothing of that name exists.
NativeFile OutputFile::OpenNew(const std::filesystem::path& path, const std::string& name) {
  NativeFile fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, kNewFileMode));
  if (!fd.IsOpen() && errno != EEXIST) {
    throw ExtractError::CannotCreateFile(name);
  }
  return fd;
}

void OutputFile::Write(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(Descriptor(file_), bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      throw ExtractError::StreamWriteError();
    }
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
}

void OutputFile::CopyFrom(const PackageFile& source, std::uint64_t offset, std::uint64_t length) {
  if (length < kKernelCopyThreshold) {
    CopyThroughBuffer(source, offset, length);
    return;
  }
  auto from = static_cast<off_t>(offset);
  std::uint64_t left = length;
  while (left > 0) {
    const auto chunk = static_cast<std::size_t>(std::min(left, kLargestCopyCall));
    const ssize_t copied =
        ::copy_file_range(Descriptor(source.Handle()), &from, Descriptor(file_), nullptr, chunk, 0);
    if (copied > 0) {
      left -= static_cast<std::uint64_t>(copied);
      continue;
    }
    if (copied == 0) {
      throw ExtractError::StreamReadError();
    }
    if (errno == EINTR) {
      continue;
    }
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) {
      throw ExtractError::StreamWriteError();
    }
    // The kernel cannot copy between these two files (or hit an error it
    // does not attribute to either side): go through memory, which tells
    // read errors from write errors.
    CopyThroughBuffer(source, static_cast<std::uint64_t>(from), left);
    return;
  }
}

}  // namespace korvalin
