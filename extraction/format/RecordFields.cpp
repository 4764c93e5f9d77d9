// SPDX-License-Identifier: MIT
#include "RecordFields.h"

#include <algorithm>
#include <iterator>
#include <limits>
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
    if (bytes.empty()) {
      throw ExtractError::StreamReadError();
    }
    const std::size_t count = std::min(into.size(), bytes.size());
    std::copy_n(bytes.begin(), count, into.begin());
    into = into.subspan(count);
    offset += count;
  }
}

// The offset of the first zero unit at or after `offset` and before
// `limit`, searching the blocks in bulk; `limit` when there is none before
// it.
std::uint64_t FindZeroUnit(PackageBlocks& blocks, std::uint64_t offset, std::uint64_t limit) {
  std::uint64_t at = offset;
  while (at < limit) {
    // Fewer than two bytes only at the end of the package.
    const auto peeked = blocks.Peek(at, 2);
    const auto bytes =
        peeked.first(static_cast<std::size_t>(std::min<std::uint64_t>(peeked.size(), limit - at)));
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
      if ((bytes[i] | bytes[i + 1]) == 0) {
        return at + i;
      }
    }
    if (i == 0) {
      throw ExtractError::StreamReadError();
    }
    at += i;
  }
  return limit;
}

}  // namespace

std::optional<std::uint64_t> ZeroUnitMemo::Known(std::uint64_t offset) const {
  const auto& stretches = stretches_[offset % 2];
  auto next = stretches.upper_bound(offset);
  if (next == stretches.begin()) {
    return std::nullopt;
  }
  const auto& [from, zeroUnit] = *std::prev(next);
  if (offset <= zeroUnit) {
    return zeroUnit;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> ZeroUnitMemo::NextStretch(std::uint64_t offset) const {
  const auto& stretches = stretches_[offset % 2];
  if (const auto next = stretches.upper_bound(offset); next != stretches.end()) {
    return next->first;
  }
  return std::nullopt;
}

void ZeroUnitMemo::Remember(std::uint64_t searchedFrom, std::uint64_t zeroUnit) {
  auto& stretches = stretches_[searchedFrom % 2];
  // The stretch that the search ran into, if any, starts inside the new one.
  stretches.erase(stretches.upper_bound(searchedFrom), stretches.upper_bound(zeroUnit));
  stretches[searchedFrom] = zeroUnit;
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
  if (const auto known = memo.Known(offset)) {
    zeroUnit = *known;
  } else {
    // A search that reaches a stretch searched before ends at its zero unit.
    const std::optional<std::uint64_t> next = memo.NextStretch(offset);
    const std::uint64_t limit = next.value_or(std::numeric_limits<std::uint64_t>::max());
    zeroUnit = FindZeroUnit(blocks, offset, limit);
    if (next && zeroUnit == *next) {
      zeroUnit = *memo.Known(*next);
    }
    memo.Remember(offset, zeroUnit);
  }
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
