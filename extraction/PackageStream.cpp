/*
 * Reads a package's small record fields at a movable position. Bytes come first from what the
 * scanner already holds in memory, and otherwise from a 4096-byte buffer that is refilled from the
 * file at the current position. ReadExact loops over whatever span BytesAtPosition yields and
 * advances the position each time, so one field can straddle the scanner's block and the buffer.
 * Seek sets where the next read begins.
 */
#include "PackageStream.h"

#include <algorithm>

#include "ExtractError.h"

namespace korvalin {

std::span<const unsigned char> PackageStream::BytesAtPosition() {
  if (const auto resident = scanner_.Resident(position_); !resident.empty()) {
    return resident;
  }
  if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
    bufferStart_ = position_;
    bufferLength_ = file_.ReadAt(position_, buffer_);
    // A read at or past the file's end returns nothing; without this throw, ReadExact would spin
    // without advancing.
    if (bufferLength_ == 0) {
      throw ExtractError::StreamReadError();
    }
  }
  const auto skip = static_cast<std::size_t>(position_ - bufferStart_);
  return {buffer_.data() + skip, bufferLength_ - skip};
}

void PackageStream::ReadExact(std::span<unsigned char> into) {
  while (!into.empty()) {
    const auto available = BytesAtPosition();
    const std::size_t count = std::min(into.size(), available.size());
    std::copy_n(available.begin(), count, into.begin());
    into = into.subspan(count);
    position_ += count;
  }
}

std::uint16_t PackageStream::ReadUInt16LE() {
  std::array<unsigned char, 2> bytes{};
  ReadExact(bytes);
  // Little-endian: bytes 0x34 0x12 give 0x1234.
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t PackageStream::ReadUInt32LE() {
  std::array<unsigned char, 4> bytes{};
  ReadExact(bytes);
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace korvalin
