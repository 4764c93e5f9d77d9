// SPDX-License-Identifier: MIT
#include "WrittenNames.h"

namespace korvalin {

std::optional<FileIdentity> WrittenNames::Find(const std::string& name) const {
  if (const auto entry = files_.find(name); entry != files_.end()) {
    return entry->second;
  }
  return std::nullopt;
}

void WrittenNames::Remember(const std::string& name, const FileIdentity& file) {
  // Assigning a name already remembered only updates its file and keeps its place; only a new name
  // joins the order, and the 4097th new name evicts the oldest.
  if (const auto [entry, added] = files_.insert_or_assign(name, file); !added) {
    return;
  }
  order_.push_back(name);
  if (order_.size() > kNamesRemembered) {
    files_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace korvalin
