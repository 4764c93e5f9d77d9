// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace korvalin::thumbnailer {

// A clipboard bitmap (a DIB: a bitmap information header, its colour table
// and its pixels) as a BMP file, which Qt reads: the same bytes behind the
// 14-byte file header that says where the pixels start. Nothing when the
// header's fields cannot be those of a DIB this size.
std::optional<std::vector<unsigned char>> DibAsBmp(std::span<const unsigned char> dib);

}  // namespace korvalin::thumbnailer
