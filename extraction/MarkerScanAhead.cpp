// SPDX-License-Identifier: MIT
#include "MarkerScanAhead.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "MarkerScanner.h"
#include "RecordLayout.h"

namespace korvalin {

namespace {

// The markers that start in [start, end) and lie whole within `size`,
// reading `buffer.size()` bytes at a time with overlaps, so that a marker
// across two reads or past `end` is found once. Nothing when there are more
// than `most`, when a read comes up short (the package has shrunk) or when
// `stop` is set. Throws what a read throws.
std::optional<std::vector<std::uint64_t>> MarkersIn(const PackageFile& file, std::uint64_t size,
                                                    std::uint64_t start, std::uint64_t end,
                                                    std::span<unsigned char> buffer,
                                                    std::size_t most,
                                                    const std::atomic<bool>& stop) {
  constexpr std::size_t kOverlap = kMarker.size() - 1;
  const std::uint64_t limit = std::min(end + kOverlap, size);
  std::vector<std::uint64_t> found;
  for (std::uint64_t at = start; at < limit && limit - at >= kMarker.size();) {
    if (stop.load(std::memory_order_relaxed)) {
      return std::nullopt;
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - at));
    const auto bytes = buffer.first(wanted);
    if (file.ReadAt(at, bytes) != wanted) {
      return std::nullopt;
    }
    for (std::size_t from = 0;;) {
      const auto hit = FindMarker(bytes.subspan(from));
      if (!hit || at + from + *hit >= end) {
        break;
      }
      if (found.size() == most) {
        return std::nullopt;
      }
      found.push_back(at + from + *hit);
      from += *hit + kMarker.size();  // a marker cannot overlap another
    }
    if (at + wanted >= limit) {
      break;
    }
    at += wanted - kOverlap;
  }
  return found;
}

}  // namespace

MarkerScanAhead::MarkerScanAhead(const PackageFile& file, std::uint64_t size,
                                 const ScanAheadLayout& layout)
    : file_(file),
      size_(size),
      layout_(layout),
      segmentCount_((size + layout.segmentSize - 1) / layout.segmentSize) {
  MoveTo(0);
  try {
    helper_ = std::thread([this] { RunHelper(); });
  } catch (const std::system_error&) {
    // No second thread to be had: the scan does all the work, as with one.
  }
}

MarkerScanAhead::~MarkerScanAhead() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (helper_.joinable()) {
    helper_.join();
  }
}

void MarkerScanAhead::MoveTo(std::uint64_t index) {
  while (!segments_.empty() && firstSegment_ < index) {
    segments_.pop_front();
    ++firstSegment_;
  }
  if (segments_.empty()) {
    firstSegment_ = index;
  }
  const std::uint64_t reach = std::min(segmentCount_, index + layout_.segmentsAhead);
  while (firstSegment_ + segments_.size() < reach) {
    segments_.emplace_back();
  }
}

std::optional<std::uint64_t> MarkerScanAhead::ClaimOpen() {
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (segments_[i].state == State::open) {
      segments_[i].state = State::searching;
      return firstSegment_ + i;
    }
  }
  return std::nullopt;
}

MarkerScanAhead::Found MarkerScanAhead::Search(std::uint64_t index,
                                               PageMemory& buffer) const noexcept {
  try {
    if (buffer.Size() != layout_.readSize) {
      buffer = PageMemory(layout_.readSize);
    }
    const std::uint64_t start = index * layout_.segmentSize;
    const std::uint64_t end = std::min(size_, start + layout_.segmentSize);
    return MarkersIn(file_, size_, start, end, buffer.Bytes(), layout_.mostMarkers, stopping_);
  } catch (...) {
    // A failed read or no memory: the scan searches the segment itself and
    // meets the failure, if any, where it would without a second thread.
    return std::nullopt;
  }
}

void MarkerScanAhead::Store(std::uint64_t index, Found found) noexcept {
  if (index < firstSegment_ || index - firstSegment_ >= segments_.size()) {
    return;  // the scan has gone past it
  }
  Segment& segment = segments_[static_cast<std::size_t>(index - firstSegment_)];
  if (found) {
    segment.state = State::found;
    segment.markers = std::move(*found);
  } else {
    segment.state = State::leftToScan;
  }
}

void MarkerScanAhead::RunHelper() noexcept {
  try {
    // A package that is not in memory yet is read from the disk faster by
    // one reader going straight through than by two taking turns: the
    // helper then leaves every segment to the scan. Its last segment tells,
    // at a glance, far from where the scan starts reading.
    const std::uint64_t lastSegment = (segmentCount_ - 1) * layout_.segmentSize;
    if (!file_.IsCached(lastSegment, size_ - lastSegment)) {
      return;
    }
    PageMemory buffer;
    std::unique_lock lock(mutex_);
    for (;;) {
      std::optional<std::uint64_t> index;
      changed_.wait(lock, [&] { return stopping_ || (index = ClaimOpen()).has_value(); });
      if (stopping_) {
        return;
      }
      lock.unlock();
      Found found = Search(*index, buffer);
      lock.lock();
      Store(*index, std::move(found));
      changed_.notify_all();
    }
  } catch (...) {
    // Only locking can throw here, before a claim or after a store: the
    // segments not yet found stay open, and the scan searches them.
  }
}

std::optional<std::vector<std::uint64_t>> MarkerScanAhead::Take(std::uint64_t index) {
  std::unique_lock lock(mutex_);
  MoveTo(index);
  changed_.notify_all();
  if (segments_.empty()) {
    return std::nullopt;  // past the last segment
  }
  for (;;) {
    Segment& segment = segments_.front();
    switch (segment.state) {
      case State::found:
        segment.state = State::leftToScan;  // taken: the caller has it now
        return std::move(segment.markers);
      case State::leftToScan:
        return std::nullopt;
      case State::open:
        if (layout_.helperSearchesAll && helper_.joinable()) {
          changed_.wait(lock);
          break;
        }
        // Searched the ordinary way, it is read only once.
        segment.state = State::leftToScan;
        return std::nullopt;
      case State::searching:
        // The helper has it; rather than wait idle, search one further on.
        if (const auto ahead = layout_.helperSearchesAll ? std::nullopt : ClaimOpen()) {
          lock.unlock();
          Found found = Search(*ahead, scanBuffer_);
          lock.lock();
          Store(*ahead, std::move(found));
        } else {
          changed_.wait(lock);
        }
        break;
    }
  }
}

}  // namespace korvalin
