// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "ExtractError.h"
#include "NativeFile_posix.h"
#include "OutputFolder.h"

namespace korvalin {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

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

NativeFile OutputFolder::OpenUnnamed(const OpenFolder& folder) {
#if defined(__linux__) && defined(O_TMPFILE)
  NativeFile fd(
      ::openat(Descriptor(folder.handle), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode));
  // It takes its name through /proc; without /proc, it could never have one.
  if (fd.IsOpen() &&
      ::access(("/proc/self/fd/" + std::to_string(Descriptor(fd))).c_str(), F_OK) == 0) {
    return fd;
  }
#else
  static_cast<void>(folder);
#endif
  // Refused (EOPNOTSUPP, EISDIR, EINVAL... by older kernels and some file
  // systems): the file is written under a temporary name instead.
  return {};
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

}  // namespace korvalin
