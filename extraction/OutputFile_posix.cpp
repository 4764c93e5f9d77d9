// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "ExtractError.h"
#include "NativeFile_posix.h"
#include "OutputFile.h"
#include "RunInterrupted.h"
#include "SwapOutOwnFile.h"

namespace korvalin {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
// Kernel copies go in pieces this large, so that a stop request is seen soon.
constexpr std::uint64_t kLargestCopyCall = std::uint64_t{64} << 20;
// Below this, a read into memory and a write cost less than asking the
// kernel to copy between the files.
constexpr std::uint64_t kKernelCopyThreshold = std::uint64_t{1} << 20;

// What errno says of the call that just failed.
std::error_code SystemReason() { return {errno, std::generic_category()}; }

int FolderOf(const FolderEntry& entry) { return Descriptor(entry.folder->handle); }

}  // namespace

// O_EXCL with O_CREAT never follows a link, not even a dangling one, and
// fails for any entry already there; O_NOFOLLOW says so once more.
NativeFile OutputFolder::OpenNew(const FolderEntry& path, const std::string& name) {
  NativeFile fd(::openat(FolderOf(path), path.name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                         kNewFileMode));
  if (!fd.IsOpen() && errno != EEXIST) {
    throw ExtractError::CannotCreateFile(name, SystemReason());
  }
  return fd;
}

void OutputFolder::CheckReplaceable(const FolderEntry& path, const std::string& name,
                                    const KeptFiles& kept) {
  struct stat entry {};
  if (::fstatat(FolderOf(path), path.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {
      return;  // nothing there to keep
    }
    throw ExtractError::CannotCreateFile(name, SystemReason());
  }
  if (S_ISDIR(entry.st_mode)) {
    throw ExtractError::CannotCreateFile(name, std::make_error_code(std::errc::is_a_directory));
  }
  if (kept.Contains(IdentityOf(entry))) {
    throw ExtractError::CannotCreateFile(name);
  }
  // A link that leads to a kept file would not change it when replaced, but
  // whoever made it meant that file: leave it.
  struct stat target {};
  if (S_ISLNK(entry.st_mode) && ::fstatat(FolderOf(path), path.name.c_str(), &target, 0) == 0 &&
      kept.Contains(IdentityOf(target))) {
    throw ExtractError::CannotCreateFile(name);
  }
}

bool OutputFile::RenameOver(const FolderEntry& from, const FolderEntry& to) {
  return ::renameat(FolderOf(from), from.name.c_str(), FolderOf(to), to.name.c_str()) == 0;
}

bool OutputFile::CanTradePlaces() { return true; }

bool OutputFile::TradePlaces(const FolderEntry& from, const FolderEntry& to,
                             const FileIdentity& own) {
  return SwapOutOwnFile(from.folder->handle, from.name, to.name, own);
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
    CopyThroughBuffer(source, offset, length, stop);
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
    CopyThroughBuffer(source, static_cast<std::uint64_t>(from), left, stop);
    return;
  }
}

}  // namespace korvalin
