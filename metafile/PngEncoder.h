// SPDX-License-Identifier: MIT
// A small PNG writer: the pixels go into stored (uncompressed) deflate blocks,
// which every PNG reader takes, with the CRC-32 and Adler-32 the format asks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvalin::metafile {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// Rows top to bottom, each with its bytes packed as PNG wants them.
struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  enum class Pixels { indexed, rgb, rgba } pixels = Pixels::rgb;
  int bitDepth = 8;                // 1, 2, 4 or 8 for indexed; 8 otherwise
  std::vector<Rgb> palette;        // indexed only
  std::vector<std::uint8_t> rows;  // height rows of RowBytes() each

  std::size_t RowBytes() const;
};

std::string EncodePng(const PngImage& image);
std::string Base64(const std::string& bytes);

}  // namespace korvalin::metafile
