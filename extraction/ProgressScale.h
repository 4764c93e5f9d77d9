// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <limits>

namespace korvalin {

// Maps 64-bit package offsets onto the 32-bit range the progress operations
// take. Offsets of packages under 2 GiB pass unchanged; larger packages are
// divided by a power of two, so the bar still runs from empty to full.
class ProgressScale {
 public:
  explicit constexpr ProgressScale(std::uint64_t total) {
    while ((total >> shift_) > kLimit) {
      ++shift_;
    }
  }

  constexpr std::int32_t operator()(std::uint64_t offset) const {
    return static_cast<std::int32_t>(offset >> shift_);
  }

 private:
  static constexpr std::uint64_t kLimit = std::numeric_limits<std::int32_t>::max();
  unsigned shift_ = 0;
};

}  // namespace korvalin
