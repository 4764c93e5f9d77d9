// SPDX-License-Identifier: MIT
#include "OwnFiles.h"

namespace korvalin {

std::optional<FileIdentity> OwnFiles::Find(const std::string& name) const {
  // Each accessor takes the lock because files are remembered on whichever thread finishes them.
  const std::lock_guard lock(mutex_);
  return names_.Find(name);
}

void OwnFiles::Remember(const std::string& name, const FileIdentity& file) {
  const std::lock_guard lock(mutex_);
  names_.Add(name, file);
}

bool OwnFiles::RenameOnly() const {
  const std::lock_guard lock(mutex_);
  return renameOnly_;
}

void OwnFiles::SetRenameOnly() {
  // The flag is only ever set, never cleared: once set, later replacements stay renames.
  const std::lock_guard lock(mutex_);
  renameOnly_ = true;
}

}  // namespace korvalin
