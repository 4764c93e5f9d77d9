// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace korvalin {

// How much a run may write: at most `ratio` times the package's size plus
// `allowance`, in all. Nested records make a crafted package write far more
// than its own size. A ratio of 0 means no limit.
struct OutputLimit {
  static constexpr std::uint64_t kDefaultRatio = 100;
  static constexpr std::uint64_t kDefaultAllowance = std::uint64_t{1} << 30;

  std::uint64_t ratio = kDefaultRatio;
  std::uint64_t allowance = kDefaultAllowance;
};

// What is left of a run's limit as it writes.
class OutputBudget {
 public:
  OutputBudget(std::uint64_t packageSize, const OutputLimit& limit);

  // Counts a record of `bytes` against the limit; throws ExtractError
  // "Output limit exceeded: ..." before it would take the run past it.
  void Spend(std::uint64_t bytes);

 private:
  std::uint64_t ratio_;
  std::uint64_t left_;
};

}  // namespace korvalin
