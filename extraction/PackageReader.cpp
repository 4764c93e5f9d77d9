#include "PackageReader.h"

#include "EmbeddedName.h"
#include "ExtractError.h"
#include "RecordLayout.h"

namespace korvalin {

std::uint64_t EmbeddedRecord::DataOffset() const { return recordPosition + kDataSizeLength; }

PackageReader::PackageReader(const std::filesystem::path& path, std::size_t scanBlockSize)
    : file_(path), scanner_(file_, scanBlockSize), stream_(file_, scanner_) {}

std::optional<EmbeddedRecord> PackageReader::NextRecord() {
  const auto marker = scanner_.FindFrom(scanFrom_);
  if (!marker) {
    return std::nullopt;
  }
  EmbeddedRecord record;
  record.markerOffset = *marker;
  record.recordPosition = *marker + kRecordPositionOffset;
  stream_.Seek(record.recordPosition);
  record.dataSize = stream_.ReadUInt32LE();
  // The data is copied later, straight from the package; make sure it is all
  // there before anything is created for it.
  const std::uint64_t dataOffset = stream_.Position();
  if (dataOffset > file_.Size() || record.dataSize > file_.Size() - dataOffset) {
    throw ExtractError::StreamReadError();
  }
  stream_.Seek(dataOffset + record.dataSize);
  record.storedName = ReadEmbeddedName(stream_);
  scanFrom_ = record.recordPosition;
  return record;
}

}  // namespace korvalin
