// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace korvalin {

// How much a run may write: at most `ratio` times the package's size plus
// `allowance`, in all. A package without nested records writes no more than
// its own size, but nested records make a crafted one write far more. With
// no allowance, runs of many packages write no more than `ratio` times the
// size of all of them together, however small each is. A ratio of 0 means
// no limit.
struct OutputLimit {
  static constexpr std::uint64_t kDefaultRatio = 100;

  std::uint64_t ratio = kDefaultRatio;
  std::uint64_t allowance = 0;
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
  std::uint64_t limit_;
  std::uint64_t left_;
};

}  // namespace korvalin
