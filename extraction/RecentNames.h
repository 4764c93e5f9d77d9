// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>

#include "NativeFile.h"

namespace korvalin {

// The last few names given a file, each with the file it was last given, to
// answer "which file did this name get lately?" in memory that stays small
// however many names a run meets: the oldest name is forgotten once
// `capacity` are held.
class RecentNames {
 public:
  explicit RecentNames(std::size_t capacity) : capacity_(capacity) {}

  // Remembers `file` for `name`, in place of any file remembered before.
  void Add(const std::string& name, const FileIdentity& file);
  std::optional<FileIdentity> Find(const std::string& name) const;

 private:
  std::size_t capacity_;
  std::unordered_map<std::string, FileIdentity> files_;
  std::deque<std::string> order_;  // oldest first
};

}  // namespace korvalin
