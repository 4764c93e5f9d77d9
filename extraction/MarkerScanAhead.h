// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "PackageFile.h"
#include "PageMemory.h"

namespace korvalin {

// How a package is cut up for searching ahead.
struct ScanAheadLayout {
  std::uint64_t segmentSize = 0;  // the unit of work; at least a marker
  std::size_t readSize = 0;       // bytes read at a time; at least a marker
  std::size_t mostMarkers = 0;    // a segment with more is left to the scan
  std::size_t segmentsAhead = 0;  // how far the helper may run ahead
  // For tests: the scan waits for the helper rather than search a segment
  // itself, so that every segment the helper can do is done by it.
  bool helperSearchesAll = false;
};

// Finds every marker of a package ahead of the scan, on a second thread.
// The markers a run meets depend only on the package's bytes (the search
// goes on from each record position), so every occurrence can be found in
// advance and the scan keeps the ones it meets. The package is cut into
// segments; a segment's markers are those that start in it, whole before
// the package's size at open. The helper never runs more than segmentsAhead
// segments ahead of the scan, so memory stays small.
//
// A segment that nobody has started on, that holds more than mostMarkers
// markers, or whose read fails or comes up short is left to the scan, which
// then searches it the ordinary way, so that read errors arise there just as
// without a second thread.
class MarkerScanAhead {
 public:
  // Starts the helper thread; if it cannot start, every segment is left to
  // the scan.
  MarkerScanAhead(const PackageFile& file, std::uint64_t size, const ScanAheadLayout& layout);
  MarkerScanAhead(const MarkerScanAhead&) = delete;
  MarkerScanAhead& operator=(const MarkerScanAhead&) = delete;
  // Stops the helper and waits for it.
  ~MarkerScanAhead();

  std::uint64_t SegmentSize() const { return layout_.segmentSize; }

  // The markers that start in segment `index`, ascending, or nothing when the
  // caller must search it itself. Indices must not go down; the segments
  // before `index` are forgotten. Waits while the helper is on the segment,
  // searching one further ahead in the meantime.
  std::optional<std::vector<std::uint64_t>> Take(std::uint64_t index);

 private:
  enum class State { open, searching, found, leftToScan };
  struct Segment {
    State state = State::open;
    std::vector<std::uint64_t> markers;
  };
  using Found = std::optional<std::vector<std::uint64_t>>;

  void RunHelper() noexcept;
  // With the lock held: claims the first open segment in reach, if any.
  std::optional<std::uint64_t> ClaimOpen();
  // Without the lock: the markers of segment `index`, or nothing.
  Found Search(std::uint64_t index, PageMemory& buffer) const noexcept;
  // With the lock held: what the search of `index` gave.
  void Store(std::uint64_t index, Found found) noexcept;
  void MoveTo(std::uint64_t index);

  const PackageFile& file_;
  const std::uint64_t size_;
  const ScanAheadLayout layout_;
  const std::uint64_t segmentCount_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Segment> segments_;  // from firstSegment_ on, within reach
  std::uint64_t firstSegment_ = 0;
  std::atomic<bool> stopping_{false};  // read by a search between reads
  PageMemory scanBuffer_;              // for searching ahead on the scan's thread

  std::thread helper_;  // last: starts when everything else is ready
};

}  // namespace korvalin
