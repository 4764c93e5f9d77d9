// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "PackageBlocks.h"

namespace korvalin {

// The small fields of a record, read through the package's blocks. Each
// throws ExtractError "Stream read error" when the package ends first.

std::uint32_t ReadUInt32LE(PackageBlocks& blocks, std::uint64_t offset);

// Where the zero units of a package lie, as far as names have searched for
// them. Names of nested records overlap; remembering where the search ended,
// for odd and even offsets apart, keeps reading every name of a package to
// linear time.
class ZeroUnitMemo {
 public:
  // The zero unit at or after `offset`, if a search from before `offset`
  // already found it.
  std::optional<std::uint64_t> Known(std::uint64_t offset) const;
  void Remember(std::uint64_t searchedFrom, std::uint64_t zeroUnit);

 private:
  struct Span {
    std::uint64_t from = 0;
    std::uint64_t zeroUnit = 0;
    bool known = false;
  };
  std::array<Span, 2> byParity_;
};

struct EmbeddedName {
  std::string utf8;       // the first kMaxNameUnits units
  std::uint64_t end = 0;  // just after the zero unit
};

// The name field at `offset`: UTF-16LE units up to and including a zero
// unit. Units past the first kMaxNameUnits are skipped unread.
EmbeddedName ReadEmbeddedName(PackageBlocks& blocks, std::uint64_t offset, ZeroUnitMemo& memo);

}  // namespace korvalin
