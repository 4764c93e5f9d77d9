#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "MarkerScanner.h"
#include "PackageFile.h"
#include "PackageStream.h"

namespace korvalin {

// One embedded-file record as found in a package.
struct EmbeddedRecord {
  std::uint64_t markerOffset = 0;
  std::uint64_t recordPosition = 0;  // the data size field, 20 bytes after the marker
  std::uint32_t dataSize = 0;
  std::string storedName;  // UTF-8

  std::uint64_t DataOffset() const;
};

// Walks the records of a package in the order a run meets them. After a
// record, the search goes on from its record position, so a marker inside
// the record's own data is found as a record of its own.
class PackageReader {
 public:
  // Throws ExtractError "Cannot open file <path>".
  explicit PackageReader(const std::filesystem::path& path,
                         std::size_t scanBlockSize = MarkerScanner::kDefaultBlockSize);
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  const PackageFile& File() const { return file_; }

  // Package bytes from `offset` on that are in memory already (possibly
  // none); valid until the next NextRecord.
  std::span<const unsigned char> Resident(std::uint64_t offset) const {
    return scanner_.Resident(offset);
  }

  // The next record, or nothing once the scan has reached the end. Throws
  // ExtractError "Stream read error" when the package ends inside the
  // record, before anything of it is used.
  std::optional<EmbeddedRecord> NextRecord();

 private:
  PackageFile file_;
  MarkerScanner scanner_;
  PackageStream stream_;
  std::uint64_t scanFrom_ = 0;
};

}  // namespace korvalin
