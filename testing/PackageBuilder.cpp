// SPDX-License-Identifier: MIT
#include "PackageBuilder.h"

#include <fstream>
#include <stdexcept>

namespace korvalin {
namespace {

// The six bytes that RecordHeader writes first and that LiteralMarkerOffsets matches one byte at a
// time.
constexpr std::array<unsigned char, 6> kMarkerBytes{0x53, 0x00, 0x50, 0x00, 0x4C, 0x00};

}  // namespace

PackageBuilder& PackageBuilder::Bytes(std::span<const unsigned char> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

PackageBuilder& PackageBuilder::Bytes(std::string_view bytes) {
  // Each char is copied as its unsigned byte value, so data may hold any byte, zero included.
  for (const char byte : bytes) {
    bytes_.push_back(static_cast<unsigned char>(byte));
  }
  return *this;
}

PackageBuilder& PackageBuilder::Fill(std::size_t count, unsigned char byte) {
  bytes_.insert(bytes_.end(), count, byte);
  return *this;
}

PackageBuilder& PackageBuilder::RecordHeader(std::uint32_t dataSize, const Skipped& skipped) {
  Bytes(kMarkerBytes);
  Bytes(skipped);
  // The size field is written low byte first: 0x00000105 becomes 05 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) {
    bytes_.push_back(static_cast<unsigned char>(dataSize >> shift));
  }
  return *this;
}

// Each UTF-16 unit is written low byte first, so u"A" gives 41 00; Fill then adds the two zero
// bytes of the ending unit.
PackageBuilder& PackageBuilder::Name(std::u16string_view units) {
  for (const char16_t unit : units) {
    bytes_.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes_.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return Fill(2, 0);
}

PackageBuilder& PackageBuilder::Record(std::u16string_view name, std::string_view data,
                                       const Skipped& skipped) {
  // Here the size field always matches data.size(). Only RecordHeader used alone can declare a
  // size that the following bytes do not fill.
  RecordHeader(static_cast<std::uint32_t>(data.size()), skipped);
  Bytes(data);
  return Name(name);
}

void PackageBuilder::WriteTo(const std::filesystem::path& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()),
            static_cast<std::streamsize>(bytes_.size()));
  // Closing flushes the buffer, so a write that fails only on flush still shows in the stream
  // state checked below.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::u16string AsciiUnits(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

}  // namespace korvalin
