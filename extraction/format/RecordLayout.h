// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvalin {

// An embedded-file record, at the offset M of its marker's first byte:
//   M + 0   6 bytes     marker "S\0P\0L\0" (UTF-16LE "SPL")
//   M + 6   14 bytes    never read
//   M + 20  4 bytes     data size, unsigned little-endian: the record position
//   M + 24  data size   the embedded file's bytes
//   then    UTF-16LE name units up to and including a zero unit
inline constexpr std::array<unsigned char, 6> kMarker{0x53, 0x00, 0x50, 0x00, 0x4C, 0x00};
inline constexpr std::uint64_t kRecordPositionOffset = 20;
inline constexpr std::uint64_t kDataSizeLength = 4;
inline constexpr std::size_t kMaxNameUnits = 50;

}  // namespace korvalin
