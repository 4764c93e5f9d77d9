// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "PackageBlocks.h"

namespace korvalin {

// The index of the first marker that lies whole inside `bytes`, if any.
std::optional<std::size_t> FindMarker(std::span<const unsigned char> bytes);

// The same search as FindMarker, always in its portable copy: the one that
// FindMarker runs on processors without AVX2. For the tests, which can so
// check that copy on any processor.
std::optional<std::size_t> FindMarkerPortable(std::span<const unsigned char> bytes);

// The offset of the first marker in the package that starts at or after
// `from` and before `until`. A marker that straddles two blocks is found
// like any other; the blocks are read no further than such a marker needs.
std::optional<std::uint64_t> FindMarkerFrom(
    PackageBlocks& blocks, std::uint64_t from,
    std::uint64_t until = std::numeric_limits<std::uint64_t>::max());

}  // namespace korvalin
