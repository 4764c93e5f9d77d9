// SPDX-License-Identifier: MIT
#include "PngGray.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace korvalin::bench {

namespace {

// Reads the four bytes at `at` as a big-endian number, the order PNG uses for lengths and sizes.
std::uint32_t Big32(const std::string& s, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(s[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(s[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(s[at + 2])} << 8) |
         static_cast<unsigned char>(s[at + 3]);
}

// PNG's Paeth predictor picks the neighbour closest to a + b - c, ties going to a, then b; with a
// 10, b 20, c 15, p is 15 and c wins at distance 0.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

std::optional<GrayImage> ReadPngGray(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), {});
  // 33 bytes is the 8-byte signature plus a full IHDR chunk; only the three name bytes of the
  // signature are checked.
  if (data.size() < 33 || data.compare(1, 3, "PNG") != 0) {
    return std::nullopt;
  }
  GrayImage image;
  int channels = 0;
  std::string compressed;
  // Each chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, which is not checked.
  for (std::size_t at = 8; at + 12 <= data.size();) {
    const std::uint32_t length = Big32(data, at);
    const std::string type = data.substr(at + 4, 4);
    if (at + 12 + length > data.size()) {
      return std::nullopt;
    }
    if (type == "IHDR") {
      image.width = static_cast<int>(Big32(data, at + 8));
      image.height = static_cast<int>(Big32(data, at + 12));
      const int depth = data[at + 16], colour = data[at + 17], interlace = data[at + 20];
      // Only colour types 6 (RGBA) and 2 (RGB) are taken; channels stays 0 when there is no IHDR,
      // which rejects the file below.
      channels = colour == 6 ? 4 : colour == 2 ? 3 : 0;
      if (depth != 8 || channels == 0 || interlace != 0) {
        return std::nullopt;
      }
    } else if (type == "IDAT") {
      compressed += data.substr(at + 8, length);
    }
    at += 12 + length;
  }
  const std::size_t stride =
      static_cast<std::size_t>(image.width) * static_cast<std::size_t>(channels);
  // Every row is prefixed by its filter byte, so the inflated size must be exactly height times
  // (stride + 1).
  std::vector<unsigned char> raw((stride + 1) * static_cast<std::size_t>(image.height));
  uLongf rawSize = static_cast<uLongf>(raw.size());
  if (channels == 0 ||
      uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                 static_cast<uLong>(compressed.size())) != Z_OK ||
      rawSize != raw.size()) {
    return std::nullopt;
  }
  std::vector<unsigned char> previous(stride, 0), row(stride);
  image.pixels.reserve(static_cast<std::size_t>(image.width) *
                       static_cast<std::size_t>(image.height));
  const auto bpp = static_cast<std::size_t>(channels);
  for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* line = &raw[y * (stride + 1) + 1];
    for (std::size_t x = 0; x < stride; ++x) {
      // a is the byte one pixel to the left, b the one above, c the one above-left; outside the
      // image each is 0.
      const int a = x >= bpp ? row[x - bpp] : 0, b = previous[x],
                c = x >= bpp ? previous[x - bpp] : 0;
      const int predictor = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? Paeth(a, b, c)
                                          : 0;
      // The unsigned char cast makes the sum wrap modulo 256, as PNG unfiltering requires.
      row[x] = static_cast<unsigned char>(line[x] + predictor);
    }
    for (std::size_t x = 0; x < static_cast<std::size_t>(image.width); ++x) {
      const unsigned char* p = &row[x * bpp];
      const double alpha = channels == 4 ? p[3] / 255.0 : 1.0;
      const double luma = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
      // Blends over white: a black pixel at alpha 128 becomes about 255 times (1 - 0.502), roughly
      // 127.
      image.pixels.push_back(luma * alpha + 255 * (1 - alpha));  // on white
    }
    previous = row;
  }
  return image;
}

}  // namespace korvalin::bench
