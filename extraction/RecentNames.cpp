// SPDX-License-Identifier: MIT
#include "RecentNames.h"

namespace korvalin {

void RecentNames::Add(const std::string& name) {
  if (capacity_ == 0 || !names_.insert(name).second) {
    return;
  }
  order_.push_back(name);
  if (order_.size() > capacity_) {
    names_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace korvalin
