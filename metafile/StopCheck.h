// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

#include "Metafile.h"

namespace korvalin::metafile {

// Looks at the caller's stop flag every so many records (a record's own work
// is bounded by its size) and throws MetafileStopped once it is set.
class StopCheck {
 public:
  explicit StopCheck(const std::atomic<bool>* stop) : stop_(stop) {}

  void BeforeRecord() {
    if (stop_ != nullptr && ++records_ % kRecordsBetweenLooks == 0 && stop_->load()) {
      throw MetafileStopped();
    }
  }

 private:
  static constexpr std::uint64_t kRecordsBetweenLooks = 1024;
  const std::atomic<bool>* stop_;
  std::uint64_t records_ = 0;
};

}  // namespace korvalin::metafile
