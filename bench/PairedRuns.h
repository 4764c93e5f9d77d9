// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korvalin::bench {

// One side of a comparison: its command for a given (fresh, empty) output
// folder, and the file it reads, which the cold mode evicts.
struct Side {
  std::function<std::vector<std::string>(const std::filesystem::path& output)> command;
  std::filesystem::path input;
};

struct PairSettings {
  int pairs = 15;
  bool coldCache = false;
  std::chrono::seconds timeLimit{30};
  std::filesystem::path workFolder;
};

struct PairedResult {
  std::vector<double> korvalinSeconds;
  std::vector<double> referenceSeconds;
  std::vector<double> ratios;  // korvalin / reference, pair by pair
  long korvalinPeakKiB = 0;
  // Korvalin ran past the time limit and the row stopped there.
  bool korvalinTimedOut = false;
  double stoppedAfterSeconds = 0;
  // In the cold mode: the most of an input that was still cached after an
  // eviction (0 when every eviction took).
  double mostStillCached = 0;
};

// Runs korvalin and the reference alternately (k r k r ...), each in a new
// output folder, with the previous outputs removed and every dirty page
// written back between runs, untimed. With a warm cache, each side runs once
// untimed first.
PairedResult MeasurePairs(const Side& korvalin, const Side& reference,
                          const PairSettings& settings);

}  // namespace korvalin::bench
