// SPDX-License-Identifier: MIT
// Plays a Windows Metafile's records into an SVG.
#pragma once

#include <atomic>
#include <cstddef>
#include <span>
#include <string>

namespace korvalin::metafile {

// `placeable`: the bytes start with the 22-byte placeable header.
// Throws MetafileError.
std::string ConvertWmf(std::span<const unsigned char> bytes, bool placeable, std::size_t maxBytes,
                       const std::atomic<bool>* stop);

}  // namespace korvalin::metafile
