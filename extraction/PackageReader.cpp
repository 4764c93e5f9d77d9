// SPDX-License-Identifier: MIT
#include "PackageReader.h"

#include <algorithm>

#include "ExtractError.h"
#include "MarkerScanner.h"
#include "RecordLayout.h"

namespace korvalin {

std::uint64_t EmbeddedRecord::DataOffset() const { return recordPosition + kDataSizeLength; }

ScanAheadLayout PackageReader::ScanAheadLayoutFor(std::size_t blockSize) {
  ScanAheadLayout layout;
  layout.segmentSize = kBlocksPerSegment * blockSize;
  layout.readSize = std::min(blockSize, PackageBlocks::kDefaultBlockSize);
  // 4096 in the default segment; a crowded segment costs the scan no more
  // than without the helper.
  layout.mostMarkers = std::max<std::size_t>(layout.segmentSize / 1024, 4);
  layout.segmentsAhead = 8;
  return layout;
}

PackageReader::PackageReader(const std::filesystem::path& path, std::size_t blockSize,
                             bool secondThread)
    : file_(path), blocks_(file_, blockSize) {
  const ScanAheadLayout layout = ScanAheadLayoutFor(blockSize);
  // A package of one segment has nothing to search ahead.
  if (secondThread && Size() > layout.segmentSize) {
    scanAhead_.emplace(file_, Size(), layout);
  }
}

PackageReader::PackageReader(const std::filesystem::path& path, std::size_t blockSize,
                             const ScanAheadLayout& layout)
    : file_(path), blocks_(file_, blockSize) {
  scanAhead_.emplace(file_, Size(), layout);
}

void PackageReader::CheckStillCovers(std::uint64_t end) const {
  const auto now = file_.CurrentSize();
  if (!now || *now < end) {
    throw ExtractError::StreamReadError();
  }
}

void PackageReader::EnterSegment(std::uint64_t index, std::uint64_t end) {
  segment_ = index;
  segmentMarkers_ = scanAhead_->Take(index);
  nextMarker_ = 0;
  if (segmentMarkers_) {
    CheckStillCovers(end);
  }
}

std::optional<std::uint64_t> PackageReader::FoundAhead(std::uint64_t from, std::uint64_t end) {
  const std::vector<std::uint64_t>& markers = *segmentMarkers_;
  while (nextMarker_ < markers.size() && markers[nextMarker_] < from) {
    ++nextMarker_;
  }
  if (nextMarker_ == markers.size()) {
    return std::nullopt;
  }
  const std::uint64_t marker = markers[nextMarker_];
  // The marker's bytes are read now in any case; should they have changed
  // since the search, the segment is searched again here.
  const auto bytes = blocks_.At(marker, kMarker.size());
  if (bytes.size() >= kMarker.size() && std::equal(kMarker.begin(), kMarker.end(), bytes.begin())) {
    return marker;
  }
  segmentMarkers_.reset();
  return FindMarkerFrom(blocks_, from, end);
}

std::optional<std::uint64_t> PackageReader::FindNextMarker() {
  if (!scanAhead_) {
    return FindMarkerFrom(blocks_, scanFrom_);
  }
  const std::uint64_t segmentSize = scanAhead_->SegmentSize();
  for (std::uint64_t from = scanFrom_; from < Size();) {
    const std::uint64_t index = from / segmentSize;
    const std::uint64_t end = std::min(Size(), (index + 1) * segmentSize);
    if (segment_ != index) {
      EnterSegment(index, end);
    }
    if (const auto marker =
            segmentMarkers_ ? FoundAhead(from, end) : FindMarkerFrom(blocks_, from, end)) {
      return marker;
    }
    if (segmentMarkers_) {
      CheckStillCovers(end);  // the rest of the segment was read before the walk came
    }
    from = end;
  }
  return std::nullopt;
}

std::optional<EmbeddedRecord> PackageReader::NextRecord() {
  const auto marker = FindNextMarker();
  if (!marker) {
    return std::nullopt;
  }
  EmbeddedRecord record;
  record.markerOffset = *marker;
  record.recordPosition = *marker + kRecordPositionOffset;
  record.dataSize = ReadUInt32LE(blocks_, record.recordPosition);
  // The data is copied later, straight from the package; make sure it is all
  // there before anything is created for it.
  const std::uint64_t dataOffset = record.DataOffset();
  if (dataOffset > Size() || record.dataSize > Size() - dataOffset) {
    throw ExtractError::StreamReadError();
  }
  record.storedName = ReadEmbeddedName(blocks_, dataOffset + record.dataSize, zeroUnits_).utf8;
  scanFrom_ = record.recordPosition;
  return record;
}

}  // namespace korvalin
