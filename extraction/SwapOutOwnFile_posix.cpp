// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "NativeFile_posix.h"
#include "SwapOutOwnFile.h"

namespace korvalin {

bool SwapOutOwnFile(const NativeFile& folder, const std::filesystem::path& from,
                    const std::filesystem::path& to) {
  const int in = Descriptor(folder);
  if (::renameat2(in, from.c_str(), in, to.c_str(), RENAME_EXCHANGE) != 0) {
    return false;
  }
  struct stat cameOut {};
  if (::fstatat(in, from.c_str(), &cameOut, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(cameOut.st_mode)) {
    ::unlinkat(in, from.c_str(), 0);
    return true;
  }
  // A folder, a link or anything else that took the name since the run
  // wrote it goes back where it was. Should even that fail, the new file
  // has the name all the same, and the stranger keeps its contents.
  const bool putBack = ::renameat2(in, from.c_str(), in, to.c_str(), RENAME_EXCHANGE) == 0;
  return !putBack;
}

}  // namespace korvalin
