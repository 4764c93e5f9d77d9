// SPDX-License-Identifier: MIT
#include "PairedRuns.h"

#include <algorithm>

#include "Command.h"
#include "PageCache.h"

namespace fs = std::filesystem;

namespace korvalin::bench {
namespace {

// Hands out a new, empty output folder for each run and removes the one
// before it.
class OutputFolders {
 public:
  explicit OutputFolders(fs::path work) : work_(std::move(work)) {}
  OutputFolders(const OutputFolders&) = delete;
  OutputFolders& operator=(const OutputFolders&) = delete;
  // Errors are ignored because a destructor must not throw; only the last folder handed out is
  // left to remove.
  ~OutputFolders() {
    std::error_code ignored;
    fs::remove_all(current_, ignored);
  }

  // Removes the last run's folder first, letting a failure throw, then creates out-1, out-2 and so
  // on under the work folder.
  fs::path Fresh() {
    if (!current_.empty()) {
      fs::remove_all(current_);
    }
    current_ = work_ / ("out-" + std::to_string(++count_));
    fs::create_directory(current_);
    return current_;
  }

 private:
  fs::path work_;
  fs::path current_;
  int count_ = 0;
};

class Runner {
 public:
  Runner(const PairSettings& settings, PairedResult& result)
      : settings_(settings), result_(result), outputs_(settings.workFolder) {}

  RunResult Run(const Side& side) {
    // The previous output is removed and every dirty page synced before the command starts, so
    // neither the deletion nor its writeback is timed.
    const fs::path output = outputs_.Fresh();
    WriteBackEverything();
    if (settings_.coldCache) {
      // Keeps the largest fraction any eviction left cached, over both sides.
      result_.mostStillCached = std::max(result_.mostStillCached, EvictFromPageCache(side.input));
    }
    return RunCommand(side.command(output), settings_.timeLimit);
  }

 private:
  const PairSettings& settings_;
  PairedResult& result_;
  OutputFolders outputs_;
};

}  // namespace

PairedResult MeasurePairs(const Side& korvalin, const Side& reference,
                          const PairSettings& settings) {
  PairedResult result;
  Runner runner(settings, result);
  // The peak is the maximum over every korvalin run, warm-up included, while the timeout flag and
  // stop time reflect only the latest run.
  const auto runKorvalin = [&] {
    const RunResult run = runner.Run(korvalin);
    result.korvalinPeakKiB = std::max(result.korvalinPeakKiB, run.peakKiB);
    result.korvalinTimedOut = run.timedOut;
    result.stoppedAfterSeconds = run.timedOut ? run.seconds : 0;
    return run;
  };

  // Warm-up runs are untimed and their results dropped; if korvalin's warm-up times out, the loop
  // below never starts.
  if (!settings.coldCache) {
    runKorvalin();
    runner.Run(reference);
  }
  for (int pair = 0; pair < settings.pairs && !result.korvalinTimedOut; ++pair) {
    const RunResult ours = runKorvalin();
    if (ours.timedOut) {
      break;
    }
    const RunResult theirs = runner.Run(reference);
    result.korvalinSeconds.push_back(ours.seconds);
    result.referenceSeconds.push_back(theirs.seconds);
    // For example, 1.2 s against 0.4 s adds a ratio of 3.
    result.ratios.push_back(ours.seconds / theirs.seconds);
  }
  // A row stopped at the limit still shows how long the reference takes.
  if (result.korvalinTimedOut && result.referenceSeconds.empty()) {
    result.referenceSeconds.push_back(runner.Run(reference).seconds);
  }
  return result;
}

}  // namespace korvalin::bench
