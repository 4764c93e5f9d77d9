// SPDX-License-Identifier: MIT
#include "PngEncoder.h"

#include <algorithm>

namespace korvalin::metafile {

namespace {

// This builds the reflected CRC-32 table (polynomial 0xEDB88320) that PNG chunk checksums use.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

// The checksum covers the bytes from `from` to the end, which lets the caller skip the chunk's
// length field.
std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) {
    c = kCrcTable[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

// PNG stores integers big-endian.
void PutU32(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value >> 24);
  out += static_cast<char>((value >> 16) & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

// The CRC starts at `start`, so it covers the type and data but not the length written before
// them.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out += type;
  out += data;
  PutU32(out, Crc32(out, start));
}

// The zlib stream of `raw` in stored blocks.
std::string StoredZlib(const std::string& raw) {
  // Stored blocks hold at most 65535 bytes, since their length field is 16 bits. Each block has a
  // last-block flag byte, then the length and its one's complement, both low byte first. The
  // do-while writes one empty final block for empty input, and 70,000 bytes become blocks of 65535
  // and 4465.
  std::string out = "\x78\x01";
  constexpr std::size_t kBlock = 65535;
  std::size_t pos = 0;
  do {
    const std::size_t length = std::min(kBlock, raw.size() - pos);
    const bool last = pos + length == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>(length >> 8);
    out += static_cast<char>(~length & 0xFF);
    out += static_cast<char>((~length >> 8) & 0xFF);
    out.append(raw, pos, length);
    pos += length;
  } while (pos < raw.size());
  // The Adler-32 of the uncompressed data ends the zlib stream, big-endian.
  std::uint32_t a = 1, b = 0;
  for (const char c : raw) {
    a = (a + static_cast<unsigned char>(c)) % 65521;
    b = (b + a) % 65521;
  }
  PutU32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::size_t PngImage::RowBytes() const {
  switch (pixels) {
    case Pixels::indexed:
      // Indexed rows pack several pixels per byte and round up. For example, width 5 at 4 bits
      // gives (20 + 7) / 8 = 3 bytes.
      return (std::size_t{width} * static_cast<std::size_t>(bitDepth) + 7) / 8;
    case Pixels::rgb:
      return std::size_t{width} * 3;
    case Pixels::rgba:
      return std::size_t{width} * 4;
  }
  return 0;
}

std::string EncodePng(const PngImage& image) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutU32(header, image.width);
  PutU32(header, image.height);
  header += static_cast<char>(image.bitDepth);
  // Colour type 3 is palette, 2 is RGB and 6 is RGBA. The three zero bytes that follow select the
  // default compression, filter and interlace methods.
  header += static_cast<char>(image.pixels == PngImage::Pixels::indexed ? 3
                              : image.pixels == PngImage::Pixels::rgb   ? 2
                                                                        : 6);
  header += std::string(3, '\0');
  PutChunk(out, "IHDR", header);
  if (image.pixels == PngImage::Pixels::indexed) {
    std::string palette;
    for (const Rgb& entry : image.palette) {
      palette += static_cast<char>(entry.r);
      palette += static_cast<char>(entry.g);
      palette += static_cast<char>(entry.b);
    }
    PutChunk(out, "PLTE", palette);
  }
  const std::size_t rowBytes = image.RowBytes();
  std::string raw;
  // Each row gains a leading filter byte, so `rows` must hold height × RowBytes() bytes.
  raw.reserve((rowBytes + 1) * image.height);
  for (std::size_t y = 0; y < image.height; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(image.rows.data() + y * rowBytes), rowBytes);
  }
  PutChunk(out, "IDAT", StoredZlib(raw));
  PutChunk(out, "IEND", "");
  return out;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16) |
                            (std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8) |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One leftover byte gives two digits and "==", and two give three digits and "=". For example,
  // "M" encodes as "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = std::uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (rest == 2) {
      v |= std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    }
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += rest == 2 ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace korvalin::metafile
