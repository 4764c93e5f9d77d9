// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
