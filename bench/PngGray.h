// SPDX-License-Identifier: MIT
// Reads an 8-bit, non-interlaced RGB or RGBA PNG (as rsvg-convert writes them)
// into grey levels, for comparing two drawings.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace korvalin::bench {

struct GrayImage {
  int width = 0;
  int height = 0;
  std::vector<double> pixels;  // 0..255, rows top to bottom
};

std::optional<GrayImage> ReadPngGray(const std::filesystem::path& file);

}  // namespace korvalin::bench
