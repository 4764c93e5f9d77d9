// SPDX-License-Identifier: MIT
// Device-independent bitmaps as the metafiles carry them (a BITMAPINFO header
// with its colour table, then the pixels) decoded into a PNG image: 1, 4, 8,
// 16, 24 and 32 bits a pixel, uncompressed, bit fields, RLE8 and RLE4.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "ByteReader.h"
#include "PngEncoder.h"

namespace korvalin::metafile {

struct DibSource {
  ByteReader info;                      // the header and the colour table
  std::span<const unsigned char> bits;  // the pixels; empty: they follow the colour table in `info`
  bool paletteIndices = false;          // DIB_PAL_COLORS: the table holds palette indices
  bool keepAlpha = false;               // 32-bit pixels carry alpha (AlphaBlend)
};

// A part of the bitmap in its own pixels, measured as GDI measures a source
// rectangle: from the first row in memory, which is the bottom row of a
// bottom-up bitmap. A negative width or height counts the other way.
struct PixelRect {
  long long x = 0, y = 0, width = 0, height = 0;
};

// The image, or nothing when the bitmap is malformed or would hold more than
// `maxPixels` pixels. `crop`, when given, is cut out (clamped to the bitmap).
std::optional<PngImage> DecodeDib(const DibSource& source, std::size_t maxPixels,
                                  std::optional<PixelRect> crop);

// The bitmap's size in pixels, from its header alone.
std::optional<PixelRect> DibSize(const ByteReader& info);

}  // namespace korvalin::metafile
