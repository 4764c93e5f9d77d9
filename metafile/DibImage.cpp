// SPDX-License-Identifier: MIT
#include "DibImage.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace korvalin::metafile {

namespace {

// The values of a bitmap header's compression field that this file knows about. DecodeDib accepts
// only these four, and ReadHeader turns value 6 into kBitFields.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// Both header layouts are reduced to these fields. The height is always positive and topDown keeps
// its sign. tableOffset is where the colour table starts within `info`. entrySize is the number of
// bytes in each table entry: 3 for the 12-byte core header and 4 otherwise.
struct DibHeader {
  std::uint32_t headerSize = 0;
  long long width = 0;
  long long height = 0;  // positive: rows bottom-up
  bool topDown = false;
  unsigned bitCount = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colorsUsed = 0;
  std::uint32_t masks[3] = {0, 0, 0};
  std::size_t tableOffset = 0;
  std::size_t entrySize = 4;
};

// A 12-byte header stores its sizes as unsigned 16-bit values and has no compression field. A
// header of 40 bytes or more is read as the longer layout. Any other size, and any width or height
// that is zero, negative or above 0xFFFFFF, gives nullopt.
std::optional<DibHeader> ReadHeader(const ByteReader& info) {
  if (!info.Has(0, 4)) {
    return std::nullopt;
  }
  DibHeader h;
  h.headerSize = info.U32(0);
  if (h.headerSize == 12) {
    if (!info.Has(0, 12)) {
      return std::nullopt;
    }
    h.width = info.U16(4);
    h.height = info.U16(6);
    h.bitCount = info.U16(10);
    h.tableOffset = 12;
    h.entrySize = 3;
  } else if (h.headerSize >= 40 && info.Has(0, 40)) {
    h.width = info.I32(4);
    const std::int32_t height = info.I32(8);
    h.topDown = height < 0;
    // Negating in long long turns a stored height of INT32_MIN into 2147483648 without overflow,
    // and the range check below then rejects it.
    h.height = height < 0 ? -static_cast<long long>(height) : height;
    h.bitCount = info.U16(14);
    h.compression = info.U32(16);
    h.colorsUsed = info.U32(32);
    h.tableOffset = h.headerSize;
    if (h.compression == kBitFields || h.compression == 6 /* BI_ALPHABITFIELDS */) {
      const std::size_t maskAt = h.headerSize == 40 ? 40 : 40;
      if (!info.Has(maskAt, 12)) {
        return std::nullopt;
      }
      for (int i = 0; i < 3; ++i) {
        h.masks[i] = info.U32(maskAt + 4 * static_cast<std::size_t>(i));
      }
      // After a 40-byte header the three masks come as extra DWORDs, so the colour table starts 12
      // bytes later, at 52. In a longer header the masks sit inside the header itself, and the
      // table starts right after it.
      if (h.headerSize == 40) {
        h.tableOffset = 52;
      }
      h.compression = kBitFields;
    }
  } else {
    return std::nullopt;
  }
  if (h.width <= 0 || h.height <= 0 || h.width > 0xFFFFFF || h.height > 0xFFFFFF) {
    return std::nullopt;
  }
  return h;
}

// For 8 bits or fewer, colorsUsed is capped at 2^bitCount, and 0 means a full table. For example,
// 4 bits with colorsUsed 0 gives 16 entries, and with 40 also gives 16. Above 8 bits the count
// only says how many bytes to skip before pixels that follow the table.
std::size_t TableEntries(const DibHeader& h) {
  if (h.bitCount <= 8) {
    const std::size_t full = std::size_t{1} << h.bitCount;
    return h.colorsUsed == 0 ? full : std::min<std::size_t>(h.colorsUsed, full);
  }
  return h.colorsUsed;  // an optimisation hint we only step over
}

// Index `i` of a packed row.
unsigned IndexAt(const unsigned char* row, long long x, unsigned bits) {
  // Pixels are packed from the most significant bit down. For 4 bits at x = 3: bitPos is 12, so
  // byte 1, shift 8 - 4 - 4 = 0, which gives the low nibble. Widths of 1, 2, 4 and 8 bits divide
  // 8, so no field crosses a byte.
  const auto bitPos = static_cast<unsigned long long>(x) * bits;
  const unsigned byte = row[bitPos / 8];
  const unsigned shift = 8 - bits - static_cast<unsigned>(bitPos % 8);
  return (byte >> shift) & ((1u << bits) - 1);
}

// The field under the mask is scaled to 0..255 with rounding. Example: mask 0x7C00 gives shift 10
// and top 31, and a field of 16 gives (4080 + 15) / 31 = 132. An empty mask gives 0.
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) {
    return 0;
  }
  const unsigned shift = static_cast<unsigned>(std::countr_zero(mask));
  const std::uint32_t top = mask >> shift;
  const std::uint32_t v = (value & mask) >> shift;
  return static_cast<std::uint8_t>(top == 0 ? 0 : (v * 255 + top / 2) / top);
}

// Runs of RLE8/RLE4 into 8-bit indices, rows bottom-up as stored.
void DecodeRle(std::span<const unsigned char> bits, bool four, const DibHeader& h,
               std::vector<std::uint8_t>& indices) {
  // The input is read as byte pairs. A nonzero count repeats the value; in RLE4 it alternates the
  // high and low nibble. A zero count is an escape: 0 ends the line, 1 ends the bitmap, 2 moves by
  // the next two bytes, and any larger value starts a literal run. put drops pixels outside the
  // bitmap but still advances x, and pixels never written keep index 0.
  long long x = 0, y = 0;
  std::size_t i = 0;
  const auto put = [&](unsigned value) {
    if (x < h.width && y < h.height) {
      indices[static_cast<std::size_t>(y * h.width + x)] = static_cast<std::uint8_t>(value);
    }
    ++x;
  };
  while (i + 1 < bits.size() && y < h.height) {
    const unsigned count = bits[i], value = bits[i + 1];
    i += 2;
    if (count > 0) {
      for (unsigned n = 0; n < count && x < h.width; ++n) {
        put(four ? ((n % 2 == 0) ? value >> 4 : value & 15) : value);
      }
      continue;
    }
    if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (i + 1 >= bits.size()) {
        break;
      }
      x += bits[i];
      y += bits[i + 1];
      i += 2;
    } else {
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      for (unsigned n = 0; n < value && i + (four ? n / 2 : n) < bits.size(); ++n) {
        const unsigned byte = bits[i + (four ? n / 2 : n)];
        if (x < h.width) {
          put(four ? ((n % 2 == 0) ? byte >> 4 : byte & 15) : byte);
        }
      }
      // Literal runs are padded to an even byte count. For example, an RLE4 run of 5 pixels uses 3
      // bytes and skips 4.
      i += bytes + (bytes % 2);
    }
  }
}

}  // namespace

std::optional<PixelRect> DibSize(const ByteReader& info) {
  const auto h = ReadHeader(info);
  if (!h) {
    return std::nullopt;
  }
  return PixelRect{0, 0, h->width, h->height};
}

// The work is done in this order: the header is read, the compression and bit count are checked,
// the pixel cap is tested before anything the size of the bitmap is allocated, then the palette,
// the pixel data, the crop and the rows, which are emitted top row first.
std::optional<PngImage> DecodeDib(const DibSource& source, std::size_t maxPixels,
                                  std::optional<PixelRect> crop) {
  const auto header = ReadHeader(source.info);
  if (!header) {
    return std::nullopt;
  }
  const DibHeader& h = *header;
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (h.compression != kRgb && h.compression != kBitFields && !rle) {
    return std::nullopt;  // JPEG or PNG inside, or unknown
  }
  // RLE8 is only valid at 8 bits a pixel, and RLE4 only at 4.
  if (rle && h.bitCount != (h.compression == kRle8 ? 8u : 4u)) {
    return std::nullopt;
  }
  const unsigned bpp = h.bitCount;
  if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return std::nullopt;
  }
  const auto pixels =
      static_cast<unsigned long long>(h.width) * static_cast<unsigned long long>(h.height);
  if (pixels > maxPixels) {
    return std::nullopt;
  }
  // The colour table.
  const std::size_t entries = TableEntries(h);
  // With DIB_PAL_COLORS each entry is a 16-bit index, and its low byte becomes a grey level.
  const std::size_t entrySize = source.paletteIndices ? 2 : h.entrySize;
  if (!source.info.Has(h.tableOffset, entries * entrySize)) {
    return std::nullopt;
  }
  std::vector<Rgb> palette;
  if (bpp <= 8) {
    // The palette always has 2^bpp entries, so any packed index falls inside it. Entries past the
    // stored table keep their default value.
    palette.resize(std::size_t{1} << bpp);
    for (std::size_t i = 0; i < entries; ++i) {
      const std::size_t at = h.tableOffset + i * entrySize;
      if (source.paletteIndices) {
        const auto gray = static_cast<std::uint8_t>(source.info.U16(at) & 0xFF);
        palette[i] = {gray, gray, gray};
      } else {
        // Each table entry is stored as blue, green, red.
        palette[i] = {source.info.U8(at + 2), source.info.U8(at + 1), source.info.U8(at)};
      }
    }
  }
  std::span<const unsigned char> bits = source.bits;
  if (bits.empty()) {
    const std::size_t start = h.tableOffset + entries * entrySize;
    bits = source.info.Bytes(start, source.info.Size() - start);
  }
  // Each row is padded to a multiple of 4 bytes. At 24 bits with width 3: (72 + 31) / 32 * 4 = 12
  // bytes.
  const std::size_t stride = (static_cast<std::size_t>(h.width) * bpp + 31) / 32 * 4;
  const auto width = static_cast<std::size_t>(h.width);
  const auto height = static_cast<std::size_t>(h.height);
  std::vector<std::uint8_t> rle8;
  if (rle) {
    rle8.assign(width * height, 0);
    DecodeRle(bits, h.compression == kRle4, h, rle8);
  } else if (bits.size() / stride < height) {
    return std::nullopt;  // fewer rows than the header says
  }

  PixelRect area{0, 0, h.width, h.height};
  // A negative extent is flipped first. A bottom-up y, counted from the first row in memory, is
  // then turned into a top-down y. Example: height 100 with y 10 and height 20 becomes y 70. The
  // result is clamped to the bitmap, and an empty result gives nullopt.
  if (crop) {
    PixelRect part = *crop;
    if (part.width < 0) {
      part.x += part.width;
      part.width = -part.width;
    }
    if (part.height < 0) {
      part.y += part.height;
      part.height = -part.height;
    }
    if (!h.topDown) {
      part.y = h.height - (part.y + part.height);
    }
    crop = part;
    const long long left = std::clamp(crop->x, 0LL, h.width);
    const long long top = std::clamp(crop->y, 0LL, h.height);
    const long long right = std::clamp(crop->x + crop->width, left, h.width);
    const long long bottom = std::clamp(crop->y + crop->height, top, h.height);
    area = {left, top, right - left, bottom - top};
    if (area.width == 0 || area.height == 0) {
      return std::nullopt;
    }
  }
  PngImage image;
  image.width = static_cast<std::uint32_t>(area.width);
  image.height = static_cast<std::uint32_t>(area.height);
  const bool alpha = bpp == 32 && source.keepAlpha;
  image.pixels = bpp <= 8 ? PngImage::Pixels::indexed
                 : alpha  ? PngImage::Pixels::rgba
                          : PngImage::Pixels::rgb;
  image.palette = palette;
  image.rows.reserve(image.RowBytes() * image.height);
  // Without bit fields, 16-bit pixels use 5-5-5 masks and 32-bit pixels use 8-8-8 masks. A
  // header's own masks replace both.
  std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (bpp == 32) {
    masks[0] = 0xFF0000;
    masks[1] = 0xFF00;
    masks[2] = 0xFF;
  }
  if (h.compression == kBitFields) {
    std::copy(std::begin(h.masks), std::end(h.masks), masks);
  }
  for (long long row = area.y; row < area.y + area.height; ++row) {
    // `row` counts from the top of the image. `stored` is the matching row in memory.
    const auto stored = static_cast<std::size_t>(h.topDown ? row : h.height - 1 - row);
    if (rle) {
      const std::uint8_t* from = rle8.data() + stored * width;
      image.rows.insert(image.rows.end(), from + area.x, from + area.x + area.width);
      continue;
    }
    const unsigned char* line = bits.data() + stored * stride;
    for (long long x = area.x; x < area.x + area.width; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      if (bpp <= 8) {
        image.rows.push_back(static_cast<std::uint8_t>(IndexAt(line, x, bpp)));
      } else if (bpp == 24) {
        // Pixels are stored as blue, green, red and written out as red, green, blue.
        image.rows.insert(image.rows.end(), {line[ux * 3 + 2], line[ux * 3 + 1], line[ux * 3]});
      } else {
        const std::uint32_t v =
            bpp == 16 ? static_cast<std::uint32_t>(line[ux * 2] | (line[ux * 2 + 1] << 8))
                      : static_cast<std::uint32_t>(line[ux * 4]) |
                            (static_cast<std::uint32_t>(line[ux * 4 + 1]) << 8) |
                            (static_cast<std::uint32_t>(line[ux * 4 + 2]) << 16) |
                            (static_cast<std::uint32_t>(line[ux * 4 + 3]) << 24);
        image.rows.insert(image.rows.end(),
                          {Channel(v, masks[0]), Channel(v, masks[1]), Channel(v, masks[2])});
        if (alpha) {
          // Only the top byte is taken as alpha, and only when keepAlpha asked for RGBA output.
          image.rows.push_back(static_cast<std::uint8_t>(v >> 24));
        }
      }
    }
  }
  return image;
}

}  // namespace korvalin::metafile
