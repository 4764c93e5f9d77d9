// SPDX-License-Identifier: MIT
#include <sys/stat.h>
#include <unistd.h>

#include "NativeFile_posix.h"
#include "PathIdentity.h"

namespace korvalin::cli {

std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path) {
  struct stat status {};
  // stat follows symbolic links, so a link yields the identity of its target; a missing or
  // unreadable path yields nothing.
  if (::stat(path.c_str(), &status) != 0) {
    return std::nullopt;
  }
  return IdentityOf(status);
}

std::optional<FileIdentity> IdentityOfStandardOutput() {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0) {
    return std::nullopt;
  }
  return IdentityOf(status);
}

std::optional<FileIdentity> IdentityOfStandardInput() {
  struct stat status {};
  // Unlike standard output, input is identified only when it is a regular file; a pipe or terminal
  // yields nothing.
  if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return IdentityOf(status);
}

}  // namespace korvalin::cli
