// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "RecordLayout.h"

namespace korvalin {

// One embedded-file record as found in a package.
struct EmbeddedRecord {
  std::uint64_t markerOffset = 0;
  std::uint64_t recordPosition = 0;  // the data size field, 20 bytes after the marker
  std::uint32_t dataSize = 0;
  std::string storedName;  // UTF-8

  std::uint64_t DataOffset() const { return recordPosition + kDataSizeLength; }
};

}  // namespace korvalin
