#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "PackageFile.h"

namespace korvalin {

// A buffered read cursor over a package, for the small fields of a record.
class PackageStream {
 public:
  explicit PackageStream(const PackageFile& file) : file_(file) {}

  std::uint64_t Position() const { return position_; }
  void Seek(std::uint64_t position) { position_ = position; }

  // Fills `into` whole or throws ExtractError "Stream read error".
  void ReadExact(std::span<unsigned char> into);
  std::uint16_t ReadUInt16LE();
  std::uint32_t ReadUInt32LE();

 private:
  static constexpr std::size_t kBufferSize = 4096;

  const PackageFile& file_;
  std::array<unsigned char, kBufferSize> buffer_{};
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferLength_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace korvalin
