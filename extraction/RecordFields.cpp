// SPDX-License-Identifier: MIT
#include "RecordFields.h"

#include <algorithm>
#include <vector>

#include "ExtractError.h"
#include "RecordLayout.h"
#include "Utf16.h"

namespace korvalin {
namespace {

// Copies `into.size()` package bytes from `offset`, across blocks if need be.
void ReadExact(PackageBlocks& blocks, std::uint64_t offset, std::span<unsigned char> into) {
  while (!into.empty()) {
    const auto bytes = blocks.Peek(offset, into.size());
    // An empty span from Peek ends the copy with a read error; otherwise the loop would never
    // advance.
    if (bytes.empty()) {
      throw ExtractError::StreamReadError();
    }
    const std::size_t count = std::min(into.size(), bytes.size());
    std::copy_n(bytes.begin(), count, into.begin());
    into = into.subspan(count);
    offset += count;
  }
}

// The offset of the first zero unit at or after `offset`, searching the
// blocks in bulk.
std::uint64_t FindZeroUnit(PackageBlocks& blocks, std::uint64_t offset) {
  std::uint64_t at = offset;
  for (;;) {
    // Fewer than two bytes only at the end of the package.
    const auto bytes = blocks.Peek(at, 2);
    std::size_t i = 0;
    // Only two-byte units aligned on `at` are tested, so zero bytes that straddle two units never
    // match: bytes 41 00 00 42 hold no zero unit.
    for (; i + 1 < bytes.size(); i += 2) {
      if ((bytes[i] | bytes[i + 1]) == 0) {
        return at + i;
      }
    }
    if (i == 0) {
      throw ExtractError::StreamReadError();
    }
    // An odd trailing byte is left for the next Peek, which keeps `at` on the same parity as
    // `offset`.
    at += i;
  }
}

}  // namespace

std::optional<std::uint64_t> ZeroUnitMemo::Known(std::uint64_t offset) const {
  const Span& span = byParity_[offset % 2];
  // A search from `from` stopped at the first zero unit, so any same-parity offset between the two
  // has that same zero unit next.
  if (span.known && span.from <= offset && offset <= span.zeroUnit) {
    return span.zeroUnit;
  }
  return std::nullopt;
}

void ZeroUnitMemo::Remember(std::uint64_t searchedFrom, std::uint64_t zeroUnit) {
  // Overwrites the earlier span of this parity; only the latest search is kept.
  byParity_[searchedFrom % 2] = {searchedFrom, zeroUnit, true};
}

std::uint32_t ReadUInt32LE(PackageBlocks& blocks, std::uint64_t offset) {
  std::array<unsigned char, 4> bytes{};
  ReadExact(blocks, offset, bytes);
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

EmbeddedName ReadEmbeddedName(PackageBlocks& blocks, std::uint64_t offset, ZeroUnitMemo& memo) {
  std::uint64_t zeroUnit = 0;
  // Names of nested records overlap, so a later name often starts inside a span already searched.
  if (const auto known = memo.Known(offset)) {
    zeroUnit = *known;
  } else {
    zeroUnit = FindZeroUnit(blocks, offset);
    memo.Remember(offset, zeroUnit);
  }
  // Example: offset 100 with the zero unit at 110 gives five units; the count is capped at
  // kMaxNameUnits, and the rest go unread.
  const auto kept =
      static_cast<std::size_t>(std::min<std::uint64_t>((zeroUnit - offset) / 2, kMaxNameUnits));
  std::vector<unsigned char> bytes(kept * 2);
  ReadExact(blocks, offset, bytes);
  std::vector<char16_t> units(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return {Utf16ToUtf8(units), zeroUnit + 2};
}

}  // namespace korvalin
