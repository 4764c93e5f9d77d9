// SPDX-License-Identifier: MIT
#include "PackagePictures.h"

#include <algorithm>
#include <array>
#include <string>

#include "ContentType.h"
#include "EmbeddedRecord.h"
#include "MarkerSearch.h"
#include "PackageBlocks.h"
#include "PackageRange.h"
#include "RecordFields.h"
#include "RecordLayout.h"
#include "ThumbnailLimits.h"

namespace korvalin::thumbnailer {
namespace {

// Only the first kContentTypeBytes of the data are read, fewer when the data is shorter, and the
// type is detected from what came back.
std::string TypeOf(const PackageFile& package, const EmbeddedRecord& record) {
  std::array<unsigned char, cli::kContentTypeBytes> head{};
  const std::size_t wanted = std::min<std::size_t>(head.size(), record.dataSize);
  const std::size_t got = package.ReadAt(record.DataOffset(), std::span(head).first(wanted));
  return std::string(cli::DetectContentType(std::span(head).first(got)));
}

// A metafile has the smaller limit because its drawing costs far more than its bytes.
std::uint64_t LargestOf(const std::string& type) {
  return IsMetafileType(type) ? kLargestDrawing : kLargestImage;
}

// The whole record is read into memory; dataSize was already checked against its type's limit.
std::vector<unsigned char> DataOf(const PackageFile& package, const EmbeddedRecord& record) {
  std::vector<unsigned char> bytes;
  bytes.reserve(record.dataSize);
  ReadRecordData(package, record, [&bytes](std::span<const unsigned char> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  });
  return bytes;
}

}  // namespace

void ForEachPackagePicture(const PackageFile& package, const std::function<bool(Picture)>& take) {
  PackageBlocks blocks(package, PackageBlocks::kDefaultBlockSize);
  // Markers past 64 MiB, or past the end of a smaller package, are not looked for.
  const std::uint64_t until = std::min(package.Size(), kScannedBytes);
  std::uint64_t from = 0;
  // Every marker found counts, pictures or not, so a package of many small records costs at most
  // kRecordsLooked reads.
  for (int looked = 0; looked < kRecordsLooked; ++looked) {
    const auto marker = FindMarkerFrom(blocks, from, until);
    if (!marker) {
      return;
    }
    EmbeddedRecord record;
    record.markerOffset = *marker;
    record.recordPosition = *marker + kRecordPositionOffset;
    // The record's fields are checked to lie within the package before its size field is read.
    if (record.DataOffset() > package.Size()) {
      return;  // cut short inside the record's fields
    }
    record.dataSize = ReadUInt32LE(blocks, record.recordPosition);
    // Written as a subtraction so that a huge dataSize cannot overflow; DataOffset is known to be
    // at most Size here.
    if (record.dataSize > package.Size() - record.DataOffset()) {
      return;  // the data runs past the end: nothing after it is trusted
    }
    // As a run does: a marker inside this record's data is a record too.
    from = record.recordPosition;
    const std::string type = TypeOf(package, record);
    // A type not drawn, or one over its limit, is passed over without its data being read.
    if (!IsDrawnType(type) || record.dataSize > LargestOf(type)) {
      continue;
    }
    // The data is read only for a picture that is passed on; take returning false ends the search.
    if (!take(Picture{type, DataOf(package, record)})) {
      return;
    }
  }
}

}  // namespace korvalin::thumbnailer
