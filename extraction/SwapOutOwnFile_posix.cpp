// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "SwapOutOwnFile.h"

namespace korvalin {
namespace {

bool IsTheFile(const std::filesystem::path& path, const FileIdentity& file) {
  struct stat entry {};
  return ::lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
         FileIdentity{static_cast<std::uint64_t>(entry.st_dev),
                      static_cast<std::uint64_t>(entry.st_ino)} == file;
}

}  // namespace

bool SwapOutOwnFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    const FileIdentity& own) {
  // Looked at first, so that a stranger is not moved even for a moment
  // (a crash then would leave it under the temporary name); looked at again
  // after the trade, for one put there in between.
  if (!IsTheFile(to, own) ||
      ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
    return false;
  }
  if (IsTheFile(from, own)) {
    ::unlink(from.c_str());
    return true;
  }
  // A folder, a link, someone else's file or anything else that took the
  // name since the run wrote it goes back where it was. Should even that
  // fail, the new file has the name all the same, and the stranger keeps
  // its contents.
  const bool putBack =
      ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
  return !putBack;
}

}  // namespace korvalin
