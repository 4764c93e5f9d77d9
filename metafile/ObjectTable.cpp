// SPDX-License-Identifier: MIT
#include "ObjectTable.h"

namespace korvalin::metafile {

void ObjectTable::Add(GdiObject object) {
  // The min-heap yields the lowest freed index. With none free, the object is appended, so its
  // index equals the old table size.
  if (free_.empty()) {
    slots_.emplace_back(std::move(object));
    return;
  }
  const std::size_t index = free_.top();
  free_.pop();
  slots_[index] = std::move(object);
}

const GdiObject* ObjectTable::Find(std::size_t index) const {
  if (index >= slots_.size() || !slots_[index]) {
    return nullptr;
  }
  return &*slots_[index];
}

void ObjectTable::Remove(std::size_t index) {
  // An empty or out-of-range index is ignored, so the same index is never pushed onto free_ twice.
  if (index >= slots_.size() || !slots_[index]) {
    return;
  }
  slots_[index].reset();
  free_.push(index);
}

}  // namespace korvalin::metafile
