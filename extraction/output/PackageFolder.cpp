// SPDX-License-Identifier: MIT
#include "PackageFolder.h"

namespace korvalin {

std::filesystem::path FolderOfPackage(const std::filesystem::path& package) {
  std::filesystem::path folder = package.parent_path();
  // "a.pkg" has an empty parent, which becomes "."; "dir/a.pkg" gives "dir".
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace korvalin
