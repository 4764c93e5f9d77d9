// SPDX-License-Identifier: MIT
#include "KeptFiles.h"

#include <algorithm>
#include <tuple>

namespace korvalin {
namespace {

// Device then inode: the same order the constructor sorts by, which binary_search relies on.
bool Before(const FileIdentity& a, const FileIdentity& b) {
  return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

}  // namespace

KeptFiles::KeptFiles(const FileIdentity& package, std::vector<FileIdentity> others)
    : sorted_(std::move(others)) {
  // The package joins the others, so Contains covers it too; duplicates do not hurt the search.
  sorted_.push_back(package);
  std::sort(sorted_.begin(), sorted_.end(), Before);
}

bool KeptFiles::Contains(const FileIdentity& file) const {
  return std::binary_search(sorted_.begin(), sorted_.end(), file, Before);
}

}  // namespace korvalin
