// SPDX-License-Identifier: MIT
// The one way the metafile code reads its input: little-endian fields at an
// offset inside a span, every read checked against the end. A read past the
// end throws MetafileError naming where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "Metafile.h"

namespace korvalin::metafile {

class ByteReader {
 public:
  // `origin` is where the bytes sit in the file, for the error messages.
  explicit ByteReader(std::span<const unsigned char> bytes, std::size_t origin = 0)
      : bytes_(bytes), origin_(origin) {}

  std::size_t Size() const { return bytes_.size(); }
  bool Has(std::size_t offset, std::size_t length) const {
    return offset <= bytes_.size() && length <= bytes_.size() - offset;
  }

  std::uint8_t U8(std::size_t offset) const { return Field(offset, 1)[0]; }
  std::uint16_t U16(std::size_t offset) const {
    const auto* p = Field(offset, 2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  std::int16_t I16(std::size_t offset) const { return static_cast<std::int16_t>(U16(offset)); }
  std::uint32_t U32(std::size_t offset) const {
    const auto* p = Field(offset, 4);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  std::int32_t I32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }
  float F32(std::size_t offset) const {
    const std::uint32_t bits = U32(offset);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // `length` bytes from `offset`, checked.
  std::span<const unsigned char> Bytes(std::size_t offset, std::size_t length) const {
    return {Field(offset, length), length};
  }
  // A reader over a checked part, keeping the file positions for messages.
  ByteReader Part(std::size_t offset, std::size_t length) const {
    return ByteReader(Bytes(offset, length), origin_ + offset);
  }

 private:
  const unsigned char* Field(std::size_t offset, std::size_t length) const {
    if (!Has(offset, length)) {
      throw MetafileError("field at byte " + std::to_string(origin_ + offset) +
                          " runs past the end of its record");
    }
    return bytes_.data() + offset;
  }

  std::span<const unsigned char> bytes_;
  std::size_t origin_;
};

}  // namespace korvalin::metafile
