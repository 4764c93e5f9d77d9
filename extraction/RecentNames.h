// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_set>

namespace korvalin {

// The last few names added, to answer "was this name used lately?" in
// memory that stays small however many names a run meets: the oldest name
// is forgotten once `capacity` are held.
class RecentNames {
 public:
  explicit RecentNames(std::size_t capacity) : capacity_(capacity) {}

  void Add(const std::string& name);
  bool Contains(const std::string& name) const { return names_.contains(name); }

 private:
  std::size_t capacity_;
  std::unordered_set<std::string> names_;
  std::deque<std::string> order_;  // oldest first
};

}  // namespace korvalin
