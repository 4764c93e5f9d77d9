// SPDX-License-Identifier: MIT
#include "RecentNames.h"

namespace korvalin {

void RecentNames::Add(const std::string& name, const FileIdentity& file) {
  if (capacity_ == 0) {
    return;
  }
  // A name already held gets its new file but keeps its place in order_, so eviction follows first
  // addition, not latest use.
  if (const auto [entry, added] = files_.insert_or_assign(name, file); !added) {
    return;
  }
  order_.push_back(name);
  // Example: with capacity 2, adding a, b, c drops a.
  if (order_.size() > capacity_) {
    files_.erase(order_.front());
    order_.pop_front();
  }
}

std::optional<FileIdentity> RecentNames::Find(const std::string& name) const {
  if (const auto entry = files_.find(name); entry != files_.end()) {
    return entry->second;
  }
  return std::nullopt;
}

}  // namespace korvalin
