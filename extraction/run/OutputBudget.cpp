// SPDX-License-Identifier: MIT
#include "OutputBudget.h"

#include <limits>

#include "ExtractError.h"

namespace korvalin {

OutputBudget::OutputBudget(std::uint64_t packageSize, const OutputLimit& limit)
    : ratio_(limit.ratio) {
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // Dividing instead of multiplying keeps the check from wrapping. A ratio of 0, or a product past
  // the largest 64-bit value, means no limit.
  limit_ = (limit.ratio == 0 || packageSize > (most - limit.allowance) / limit.ratio)
               ? most
               : packageSize * limit.ratio + limit.allowance;
  left_ = limit_;
}

void OutputBudget::Spend(std::uint64_t bytes) {
  // The check comes before the subtraction, so left_ never wraps and an overshooting record is not
  // counted.
  if (bytes > left_) {
    throw ExtractError::OutputLimitExceeded(ratio_, limit_);
  }
  left_ -= bytes;
}

}  // namespace korvalin
