// SPDX-License-Identifier: MIT
#include <fcntl.h>

#include <cerrno>

#include "FolderEntry.h"

namespace korvalin {

// The folder itself may be a link, as the user gave it; from here on, it is
// this folder that the run writes into.
std::shared_ptr<const OpenFolder> OpenFolder::Open(const std::filesystem::path& path,
                                                   std::error_code& reason) {
  NativeFile handle(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle.IsOpen()) {
    reason = std::error_code(errno, std::generic_category());
    return nullptr;
  }
  return std::make_shared<const OpenFolder>(OpenFolder{path, std::move(handle)});
}

}  // namespace korvalin
