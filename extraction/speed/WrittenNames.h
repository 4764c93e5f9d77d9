// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "NativeFile.h"

namespace korvalin {

// The files a run has put under names that were free when it began, so that
// a later record of such a name can trade places with the run's own file
// rather than rename over it (see TradePlaces). A name that held the user's
// file never counts: it is renamed over every time. Files are remembered as
// they are put in place, in record order. Only the last few thousand names
// are kept, so that memory stays small however many names a run meets.
class WrittenNames {
 public:
  // The file of this run's that `name` was last given, if remembered.
  std::optional<FileIdentity> Find(const std::string& name) const;
  void Remember(const std::string& name, const FileIdentity& file);

  // Once a trade fails (someone is changing the folder, or the system cannot
  // trade places), every later replacement is a rename.
  bool RenameOnly() const { return renameOnly_; }
  void SetRenameOnly() { renameOnly_ = true; }

 private:
  static constexpr std::size_t kNamesRemembered = 4096;

  std::unordered_map<std::string, FileIdentity> files_;
  std::deque<std::string> order_;  // oldest first
  bool renameOnly_ = false;
};

}  // namespace korvalin
