#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "ExtractError.h"

namespace korvalin {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
constexpr std::size_t kCopyBufferSize = std::size_t{256} << 10;
constexpr std::uint64_t kLargestCopyCall = std::uint64_t{1} << 30;
// Below this, a read into memory and a write cost less than asking the
// kernel to copy between the files.
constexpr std::uint64_t kKernelCopyThreshold = std::uint64_t{1} << 20;

std::filesystem::path PathIn(const std::filesystem::path& folder, const std::string& name) {
  return folder / std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size());
}

// Opens without truncating first, so that a file which turns out to be the
// package itself is left as it is.
FileDescriptor OpenReplacing(const std::filesystem::path& folder, const std::string& name,
                             const PackageFile& package) {
  const std::filesystem::path path = PathIn(folder, name);
  FileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, kNewFileMode));
  struct stat status {};
  const bool usable = fd.IsOpen() && ::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode);
  const FileIdentity identity{static_cast<std::uint64_t>(status.st_dev),
                              static_cast<std::uint64_t>(status.st_ino)};
  if (!usable || identity == package.Identity() ||
      (status.st_size > 0 && ::ftruncate(fd.Get(), 0) != 0)) {
    throw ExtractError::CannotCreateFile(name);
  }
  return fd;
}

// Creates the file only when no file of that name exists; returns a closed
// descriptor when one does.
FileDescriptor OpenNew(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path path = PathIn(folder, name);
  FileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, kNewFileMode));
  if (!fd.IsOpen() && errno != EEXIST) {
    throw ExtractError::CannotCreateFile(name);
  }
  return fd;
}

// "name.ext" -> "name (n).ext"; a leading dot does not start an extension.
std::string NumberedName(const std::string& name, unsigned number) {
  const auto dot = name.find_last_of('.');
  const auto stemEnd = (dot == std::string::npos || dot == 0) ? name.size() : dot;
  return name.substr(0, stemEnd) + " (" + std::to_string(number) + ")" + name.substr(stemEnd);
}

}  // namespace

std::optional<OutputFile> OutputFile::Create(const std::filesystem::path& folder,
                                             const std::string& name, OnConflict onConflict,
                                             const PackageFile& package) {
  switch (onConflict) {
    case OnConflict::overwrite:
      // A file that did not exist cannot be the package: only an existing
      // one needs the closer look.
      if (FileDescriptor fd = OpenNew(folder, name); fd.IsOpen()) {
        return OutputFile(std::move(fd), name);
      }
      return OutputFile(OpenReplacing(folder, name, package), name);
    case OnConflict::skip: {
      FileDescriptor fd = OpenNew(folder, name);
      if (!fd.IsOpen()) {
        return std::nullopt;
      }
      return OutputFile(std::move(fd), name);
    }
    case OnConflict::rename:
      for (unsigned number = 0; number < std::numeric_limits<unsigned>::max(); ++number) {
        const std::string candidate = number == 0 ? name : NumberedName(name, number);
        if (FileDescriptor fd = OpenNew(folder, candidate); fd.IsOpen()) {
          return OutputFile(std::move(fd), candidate);
        }
      }
      break;
  }
  throw ExtractError::CannotCreateFile(name);
}

void OutputFile::Write(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd_.Get(), bytes.data(), bytes.size());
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
    const ssize_t copied = ::copy_file_range(source.Handle(), &from, fd_.Get(), nullptr, chunk, 0);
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

void OutputFile::CopyThroughBuffer(const PackageFile& source, std::uint64_t offset,
                                   std::uint64_t length) {
  std::vector<unsigned char> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBufferSize)));
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const std::size_t got = source.ReadAt(offset, std::span(buffer.data(), want));
    if (got == 0) {
      throw ExtractError::StreamReadError();
    }
    Write(std::span(buffer.data(), got));
    offset += got;
    length -= got;
  }
}

void OutputFile::Close() {
  if (!fd_.Close()) {
    throw ExtractError::StreamWriteError();
  }
}

}  // namespace korvalin
