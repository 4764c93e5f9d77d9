// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

#include "EmbeddedRecord.h"
#include "PackageFile.h"

namespace korvalin {

// Passes `length` bytes of `package` from `offset` to `consume`, a piece at
// a time. Throws ExtractError "Stream read error" when the package ends
// first, and RunInterrupted once `stop` (which may be null) becomes true.
void ReadPackageRange(const PackageFile& package, std::uint64_t offset, std::uint64_t length,
                      const std::function<void(std::span<const unsigned char>)>& consume,
                      const std::atomic<bool>* stop = nullptr);

// The same for a record's data.
inline void ReadRecordData(const PackageFile& package, const EmbeddedRecord& record,
                           const std::function<void(std::span<const unsigned char>)>& consume) {
  ReadPackageRange(package, record.DataOffset(), record.dataSize, consume);
}

}  // namespace korvalin
