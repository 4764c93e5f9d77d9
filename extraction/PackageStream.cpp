#include "PackageStream.h"

#include <algorithm>

#include "ExtractError.h"

namespace korvalin {

void PackageStream::ReadExact(std::span<unsigned char> into) {
  while (!into.empty()) {
    const bool buffered = position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_;
    if (!buffered) {
      bufferStart_ = position_;
      bufferLength_ = file_.ReadAt(position_, buffer_);
      if (bufferLength_ == 0) {
        throw ExtractError::StreamReadError();
      }
    }
    const auto from = static_cast<std::size_t>(position_ - bufferStart_);
    const std::size_t count = std::min(into.size(), bufferLength_ - from);
    std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(from), count, into.begin());
    into = into.subspan(count);
    position_ += count;
  }
}

std::uint16_t PackageStream::ReadUInt16LE() {
  std::array<unsigned char, 2> bytes{};
  ReadExact(bytes);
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
