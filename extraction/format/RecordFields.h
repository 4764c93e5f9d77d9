// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "PackageBlocks.h"

namespace korvalin {

// The small fields of a record, read through the package's blocks. Each
// throws ExtractError "Stream read error" when the package ends first.

std::uint32_t ReadUInt32LE(PackageBlocks& blocks, std::uint64_t offset);

// Where the zero units of a package lie, as far as names have searched for
// them. Names of nested records overlap; every searched stretch is kept, for
// odd and even offsets apart, so that no byte is searched twice and reading
// every name of a package costs linear time.
class ZeroUnitMemo {
 public:
  // The zero unit that ends the stretch holding `offset`, if one was
  // searched already.
  std::optional<std::uint64_t> Known(std::uint64_t offset) const;
  // Where a search from `offset` may stop: the start of the next searched
  // stretch of the same parity, whose zero unit is then the answer.
  std::optional<std::uint64_t> NextStretch(std::uint64_t offset) const;
  // The search from `searchedFrom` ended at `zeroUnit`; a stretch it ran
  // into is taken into the new one.
  void Remember(std::uint64_t searchedFrom, std::uint64_t zeroUnit);

 private:
  // By parity: a stretch's first offset -> its zero unit. Stretches of one
  // parity never overlap.
  std::array<std::map<std::uint64_t, std::uint64_t>, 2> stretches_;
};

struct EmbeddedName {
  std::string utf8;       // the first kMaxNameUnits units
  std::uint64_t end = 0;  // just after the zero unit
};

// The name field at `offset`: UTF-16LE units up to and including a zero
// unit. Units past the first kMaxNameUnits are skipped unread.
EmbeddedName ReadEmbeddedName(PackageBlocks& blocks, std::uint64_t offset, ZeroUnitMemo& memo);

}  // namespace korvalin
