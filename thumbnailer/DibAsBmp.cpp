// SPDX-License-Identifier: MIT
#include "DibAsBmp.h"

#include <cstdint>

namespace korvalin::thumbnailer {
namespace {

// The 14 bytes are the two tag letters, a 4-byte file size, two 2-byte reserved words and the
// 4-byte pixel offset that DibAsBmp writes in front of the DIB.
constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // the old OS/2 header
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

// Reads `length` bytes at `at` as a little-endian unsigned number, taking the last byte first and
// shifting each earlier one in below it, so 28 00 00 00 gives 40; the caller keeps `at + length`
// within `bytes` and `length` at most 4.
std::uint32_t Field(std::span<const unsigned char> bytes, std::size_t at, std::size_t length) {
  std::uint32_t value = 0;
  for (std::size_t i = length; i-- > 0;) {
    value = (value << 8) | bytes[at + i];
  }
  return value;
}

void Put(std::vector<unsigned char>& out, std::uint64_t value, int length) {
  for (int i = 0; i < length; ++i) {
    out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
  }
}

}  // namespace

std::optional<std::vector<unsigned char>> DibAsBmp(std::span<const unsigned char> dib) {
  // Twelve bytes cover the size field and the core header's bit count at 10; an information
  // header's fields up to byte 36 are covered because its size is at least 40 and within the DIB.
  if (dib.size() < kCoreHeaderSize) {
    return std::nullopt;
  }
  const std::uint32_t headerSize = Field(dib, 0, 4);
  const bool core = headerSize == kCoreHeaderSize;
  if (headerSize > dib.size() || (!core && headerSize < kInfoHeaderSize)) {
    return std::nullopt;
  }
  const std::uint32_t bitCount = core ? Field(dib, 10, 2) : Field(dib, 14, 2);
  const std::uint32_t compression = core ? 0 : Field(dib, 16, 4);
  const std::uint32_t coloursUsed = core ? 0 : Field(dib, 32, 4);
  std::uint64_t colours = coloursUsed;
  // With no count given, a bitmap of 8 bits or fewer has a full table: 8 bits gives 256 entries of
  // 4 bytes, so pixelsAt = 14 + 40 + 1024 = 1078.
  if (colours == 0 && bitCount <= 8) {
    colours = std::uint64_t{1} << bitCount;
  }
  std::uint64_t pixelsAt = kFileHeaderSize + headerSize + colours * (core ? 3 : 4);
  // The colour masks follow the plain information header.
  if (headerSize == kInfoHeaderSize && compression == kBitFields) {
    pixelsAt += 12;
  } else if (headerSize == kInfoHeaderSize && compression == kAlphaBitFields) {
    pixelsAt += 16;
  }
  const std::uint64_t fileSize = kFileHeaderSize + dib.size();
  // An offset past the end means the header's fields cannot fit this DIB, and the BMP's size field
  // holds only 32 bits.
  if (pixelsAt > fileSize || fileSize > UINT32_MAX) {
    return std::nullopt;
  }
  std::vector<unsigned char> bmp{'B', 'M'};
  bmp.reserve(static_cast<std::size_t>(fileSize));
  Put(bmp, fileSize, 4);
  Put(bmp, 0, 4);  // two reserved words
  Put(bmp, pixelsAt, 4);
  bmp.insert(bmp.end(), dib.begin(), dib.end());
  return bmp;
}

}  // namespace korvalin::thumbnailer
