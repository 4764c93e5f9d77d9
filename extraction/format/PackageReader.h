// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "EmbeddedRecord.h"
#include "PackageBlocks.h"
#include "PackageFile.h"
#include "RecordFields.h"

namespace korvalin {

// Walks the records of a package in the order a run meets them. After a
// record, the search goes on from its record position, so a marker inside
// the record's own data is found as a record of its own. Owns the package
// and the one block it is read through.
class PackageReader {
 public:
  // Throws ExtractError "Cannot open file <path>".
  explicit PackageReader(const std::filesystem::path& path,
                         std::size_t blockSize = PackageBlocks::kDefaultBlockSize);
  PackageReader(const PackageReader&) = delete;
  PackageReader& operator=(const PackageReader&) = delete;

  const PackageFile& File() const { return file_; }
  // The package's size when it was opened: the run reads no further.
  std::uint64_t Size() const { return blocks_.Size(); }

  // The next record, or nothing once the scan has reached the end. Throws
  // ExtractError "Stream read error" when the package ends inside the
  // record, before anything of it is used.
  std::optional<EmbeddedRecord> NextRecord();

  // The first bytes of `record`'s data that the search has read already
  // (possibly none), valid until the next NextRecord.
  std::span<const unsigned char> DataInMemory(const EmbeddedRecord& record) const;

 private:
  PackageFile file_;
  PackageBlocks blocks_;
  ZeroUnitMemo zeroUnits_;
  std::uint64_t scanFrom_ = 0;
};

}  // namespace korvalin
