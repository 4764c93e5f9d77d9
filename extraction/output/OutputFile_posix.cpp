// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "ExtractError.h"
#include "NativeFile_posix.h"
#include "OutputFile.h"
#include "PackageRange.h"
#include "RunInterrupted.h"

namespace korvalin {
namespace {

// Kernel copies go in pieces this large, so that a stop request is seen soon.
constexpr std::uint64_t kLargestCopyCall = std::uint64_t{64} << 20;
// Below this, a read into memory and a write cost less than asking the
// kernel to copy between the files.
constexpr std::uint64_t kKernelCopyThreshold = std::uint64_t{1} << 20;

// What errno says of the call that just failed.
std::error_code SystemReason() { return {errno, std::generic_category()}; }

int FolderOf(const FolderEntry& entry) { return Descriptor(entry.folder->handle); }

}  // namespace

bool OutputFile::RenameOver(const FolderEntry& from, const FolderEntry& to) {
  return ::renameat(FolderOf(from), from.name.c_str(), FolderOf(to), to.name.c_str()) == 0;
}

OutputFile::Naming OutputFile::GiveName(const NativeFile& file, const FolderEntry& path) {
  // A file opened with O_TMPFILE is linked through its entry in /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(Descriptor(file));
  if (::linkat(AT_FDCWD, self.c_str(), FolderOf(path), path.name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return Naming::named;
  }
  return errno == EEXIST ? Naming::taken : Naming::failed;
}

void OutputFile::Remove(const FolderEntry& path, const std::optional<FileIdentity>& onlyIf) {
  struct stat entry {};
  if (onlyIf && (::fstatat(FolderOf(path), path.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
                 IdentityOf(entry) != *onlyIf)) {
    return;
  }
  ::unlinkat(FolderOf(path), path.name.c_str(), 0);
}

void OutputFile::Write(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(Descriptor(file_), bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      throw ExtractError::StreamWriteError(put < 0 ? SystemReason() : std::error_code());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
}

void OutputFile::CopyFrom(const PackageFile& source, std::uint64_t offset, std::uint64_t length,
                          const std::atomic<bool>* stop) {
  if (length < kKernelCopyThreshold) {
    ReadPackageRange(
        source, offset, length, [this](auto bytes) { Write(bytes); }, stop);
    return;
  }
  auto from = static_cast<off_t>(offset);
  std::uint64_t left = length;
  while (left > 0) {
    if (stop != nullptr && stop->load()) {
      throw RunInterrupted();
    }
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
      throw ExtractError::StreamWriteError(SystemReason());
    }
    // The kernel cannot copy between these two files (or hit an error it
    // does not attribute to either side): go through memory, which tells
    // read errors from write errors.
    ReadPackageRange(
        source, static_cast<std::uint64_t>(from), left, [this](auto bytes) { Write(bytes); }, stop);
    return;
  }
}

}  // namespace korvalin
