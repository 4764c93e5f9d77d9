// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "SwapOutOwnFile.h"

namespace korvalin {

bool SwapOutOwnFile(const std::filesystem::path& from, const std::filesystem::path& to,
                    const FileIdentity& own) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
    return false;
  }
  struct stat cameOut {};
  if (::lstat(from.c_str(), &cameOut) == 0 && S_ISREG(cameOut.st_mode) &&
      FileIdentity{static_cast<std::uint64_t>(cameOut.st_dev),
                   static_cast<std::uint64_t>(cameOut.st_ino)} == own) {
    ::unlink(from.c_str());
    return true;
  }
  // A folder, a link, someone else's file or anything else that took the
  // name since the run wrote it goes back where it was. Should even that fail, the new file
  // has the name all the same, and the stranger keeps its contents.
  const bool putBack =
      ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0;
  return !putBack;
}

}  // namespace korvalin
