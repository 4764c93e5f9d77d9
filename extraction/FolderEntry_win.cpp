// SPDX-License-Identifier: MIT
#include "FolderEntry.h"

namespace korvalin {

// Entries are reached by path here.
std::shared_ptr<const OpenFolder> OpenFolder::Open(const std::filesystem::path& path,
                                                   std::error_code&) {
  return std::make_shared<const OpenFolder>(OpenFolder{path, NativeFile()});
}

}  // namespace korvalin
