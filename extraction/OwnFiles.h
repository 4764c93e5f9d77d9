// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "NativeFile.h"
#include "RecentNames.h"

namespace korvalin {

// The files a run has put under names that were free when it began, so that
// a later record of such a name can trade places with the run's own file
// rather than rename over it (see SwapOutOwnFile). A name that held the
// user's file never counts: it is renamed over every time. Files are
// remembered as they are finished, in record order, on whichever thread
// finishes them.
class OwnFiles {
 public:
  // The file of this run's that `name` was last given, if remembered.
  std::optional<FileIdentity> Find(const std::string& name) const;
  void Remember(const std::string& name, const FileIdentity& file);

  // Once a trade fails (someone is changing the folder, or the system cannot
  // trade places), every later replacement is a rename.
  bool RenameOnly() const;
  void SetRenameOnly();

 private:
  static constexpr std::size_t kNamesRemembered = 4096;

  mutable std::mutex mutex_;
  RecentNames names_{kNamesRemembered};
  bool renameOnly_ = false;
};

}  // namespace korvalin
