// SPDX-License-Identifier: MIT
// Plays an Enhanced Metafile's records into an SVG.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string>

namespace korvalin::metafile {

// Throws MetafileError.
std::string ConvertEmf(std::span<const unsigned char> bytes, std::size_t maxBytes,
                       const std::atomic<bool>* stop);

}  // namespace korvalin::metafile
