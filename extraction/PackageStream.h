#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "MarkerScanner.h"
#include "PackageFile.h"

namespace korvalin {

// A buffered read cursor over a package, for the small fields of a record.
// Bytes that the scanner holds in memory already are taken from there.
class PackageStream {
 public:
  PackageStream(const PackageFile& file, const MarkerScanner& scanner)
      : file_(file), scanner_(scanner) {}

  std::uint64_t Position() const { return position_; }
  void Seek(std::uint64_t position) { position_ = position; }

  // Fills `into` whole or throws ExtractError "Stream read error".
  void ReadExact(std::span<unsigned char> into);
  std::uint16_t ReadUInt16LE();
  std::uint32_t ReadUInt32LE();

 private:
  static constexpr std::size_t kBufferSize = 4096;

  // Some bytes from the position on, at least one; throws at the end.
  std::span<const unsigned char> BytesAtPosition();

  const PackageFile& file_;
  const MarkerScanner& scanner_;
  std::array<unsigned char, kBufferSize> buffer_{};
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferLength_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace korvalin
