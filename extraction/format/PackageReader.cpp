// SPDX-License-Identifier: MIT
#include "PackageReader.h"

#include <algorithm>

#include "ExtractError.h"
#include "MarkerSearch.h"
#include "RecordLayout.h"

namespace korvalin {

PackageReader::PackageReader(const std::filesystem::path& path, std::size_t blockSize)
    : file_(path), blocks_(file_, blockSize) {}

std::optional<EmbeddedRecord> PackageReader::NextRecord() {
  const auto marker = FindMarkerFrom(blocks_, scanFrom_);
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

std::span<const unsigned char> PackageReader::DataInMemory(const EmbeddedRecord& record) const {
  const auto resident = blocks_.Resident(record.DataOffset());
  return resident.first(std::min<std::size_t>(resident.size(), record.dataSize));
}

}  // namespace korvalin
