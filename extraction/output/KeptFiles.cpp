// SPDX-License-Identifier: MIT
#include "KeptFiles.h"

#include <algorithm>
#include <tuple>

namespace korvalin {
namespace {

// The same device-then-inode order sorts and searches, as binary_search requires.
bool Before(const FileIdentity& a, const FileIdentity& b) {
  return std::tie(a.device, a.inode) < std::tie(b.device, b.inode);
}

}  // namespace

// Duplicates stay in the vector, and Contains still answers correctly.
FileSet::FileSet(std::vector<FileIdentity> files) : sorted_(std::move(files)) {
  std::sort(sorted_.begin(), sorted_.end(), Before);
}

bool FileSet::Contains(const FileIdentity& file) const {
  return std::binary_search(sorted_.begin(), sorted_.end(), file, Before);
}

}  // namespace korvalin
