// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "EmbeddedRecord.h"
#include "MarkerScanAhead.h"
#include "PackageBlocks.h"
#include "PackageFile.h"
#include "RecordFields.h"

namespace korvalin {

// Walks the records of a package in the order a run meets them. After a
// record, the search goes on from its record position, so a marker inside
// the record's own data is found as a record of its own. Owns the package
// and the one block it is read through. With a second thread, a helper finds
// the markers of the package ahead of the walk (see MarkerScanAhead); the
// records are the same.
class PackageReader {
 public:
  // Segments of the search ahead, in blocks.
  static constexpr std::uint64_t kBlocksPerSegment = 16;

  // Throws ExtractError "Cannot open file <path>".
  explicit PackageReader(const std::filesystem::path& path,
                         std::size_t blockSize = PackageBlocks::kDefaultBlockSize,
                         bool secondThread = false);
  // With a second thread searching ahead as `layout` says.
  PackageReader(const std::filesystem::path& path, std::size_t blockSize,
                const ScanAheadLayout& layout);

  // How the search ahead cuts up a package read in blocks of `blockSize`.
  static ScanAheadLayout ScanAheadLayoutFor(std::size_t blockSize);
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  const PackageFile& File() const { return file_; }
  // The package's size when it was opened: the run reads no further.
  std::uint64_t Size() const { return blocks_.Size(); }

  // Package bytes from `offset` on that are in memory already (possibly
  // none), kept for as long as they are held.
  HeldBytes Held(std::uint64_t offset) const { return blocks_.Held(offset); }

  // The next record, or nothing once the scan has reached the end. Throws
  // ExtractError "Stream read error" when the package ends inside the
  // record, before anything of it is used.
  std::optional<EmbeddedRecord> NextRecord();

  // Ends the search ahead, if any: from here on the walk searches alone.
  // The records stay the same.
  void StopSearchingAhead() { scanAhead_.reset(); }

 private:
  // The first marker at or after scanFrom_.
  std::optional<std::uint64_t> FindNextMarker();
  // With the search ahead: makes `index` the segment the walk is in.
  void EnterSegment(std::uint64_t index, std::uint64_t end);
  // A segment read ahead counts only while the package still reaches its
  // end: one that has shrunk since must fail as reading it now would, not
  // seem to end. Throws ExtractError "Stream read error".
  void CheckStillCovers(std::uint64_t end) const;
  // The first marker of the current segment at or after `from`, from what
  // was found ahead.
  std::optional<std::uint64_t> FoundAhead(std::uint64_t from, std::uint64_t end);

  PackageFile file_;
  PackageBlocks blocks_;
  ZeroUnitMemo zeroUnits_;
  std::uint64_t scanFrom_ = 0;

  // After the file, so that the helper stops before the file closes.
  std::optional<MarkerScanAhead> scanAhead_;
  std::optional<std::uint64_t> segment_;  // the segment the walk is in
  // Its markers when they were found ahead; nothing when it is searched here.
  std::optional<std::vector<std::uint64_t>> segmentMarkers_;
  std::size_t nextMarker_ = 0;  // the first of them not yet passed
};

}  // namespace korvalin
