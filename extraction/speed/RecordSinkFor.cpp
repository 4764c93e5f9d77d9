// SPDX-License-Identifier: MIT
#include "RecordSinkFor.h"

#include <algorithm>

#include "BackgroundWriter.h"
#include "ProcessLimits.h"
#include "WriteNowSink.h"

namespace korvalin {
namespace {

// Files that may wait for their data at once: enough to keep both threads
// busy across a few large files.
constexpr std::size_t kMostFilesWaiting = 256;
// What the rest of the program may still want open while a run goes on (its
// package, folders, the other runs of a -j run, the system's libraries).
constexpr std::size_t kFilesKeptFree = 32;

}  // namespace

std::unique_ptr<RecordSink> RecordSinkFor(unsigned threads, OutputFolder& folder,
                                          OnConflict onConflict, const PackageFile& package,
                                          const std::atomic<bool>* stop,
                                          RecordSink::Report report) {
  const bool wanted = threads == 0 ? UsableProcessors() >= 2 : threads >= 2;
  // Each waiting file is an open one; with few to spare, a file at a time.
  const std::size_t left = OpenFilesLeft();
  const std::size_t waiting =
      left > kFilesKeptFree ? std::min(kMostFilesWaiting, (left - kFilesKeptFree) / 2) : 0;
  if (!wanted || waiting < 2) {
    return std::make_unique<WriteNowSink>(folder, onConflict, package, stop, std::move(report));
  }
  return std::make_unique<BackgroundWriter>(folder, onConflict, package, stop, std::move(report),
                                            waiting);
}

}  // namespace korvalin
