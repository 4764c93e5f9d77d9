// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "PackageBlocks.h"

namespace korvalin {

// The index of the first marker that lies whole inside `bytes`, if any.
std::optional<std::size_t> FindMarker(std::span<const unsigned char> bytes);

// The offset of the first marker in the package that starts at or after
// `from`. A marker that straddles two blocks is found like any other.
std::optional<std::uint64_t> FindMarkerFrom(PackageBlocks& blocks, std::uint64_t from);

}  // namespace korvalin
