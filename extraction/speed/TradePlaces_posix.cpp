// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "NativeFile_posix.h"
#include "TradePlaces.h"

namespace korvalin {
namespace {

bool IsTheFile(int folder, const std::filesystem::path& name, const FileIdentity& file) {
  struct stat entry {};
  return ::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(entry.st_mode) && IdentityOf(entry) == file;
}

}  // namespace

bool TradePlaces(const NativeFile& folder, const std::filesystem::path& from,
                 const std::filesystem::path& to, const FileIdentity& own) {
  const int in = Descriptor(folder);
  // Looked at first, so that a stranger is not moved even for a moment
  // (a crash then would leave it under the temporary name); looked at again
  // after the trade, for one put there in between.
  if (!IsTheFile(in, to, own) ||
      ::renameat2(in, from.c_str(), in, to.c_str(), RENAME_EXCHANGE) != 0) {
    return false;
  }
  if (IsTheFile(in, from, own)) {
    ::unlinkat(in, from.c_str(), 0);
    return true;
  }
  // A folder, a link, someone else's file or anything else that took the
  // name since the run wrote it goes back where it was. Should even that
  // fail, the new file has the name all the same, and the stranger keeps
  // its contents.
  const bool putBack = ::renameat2(in, from.c_str(), in, to.c_str(), RENAME_EXCHANGE) == 0;
  return !putBack;
}

bool CanTradePlaces() { return true; }

}  // namespace korvalin
