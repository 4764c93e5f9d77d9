#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PackageFile.h"

namespace korvalin {

// The index of the first marker that lies whole inside `bytes`, if any.
std::optional<std::size_t> FindMarker(std::span<const unsigned char> bytes);

// Finds record markers in a package, reading it in large blocks. A marker
// that straddles two blocks is found like any other.
class MarkerScanner {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 18;

  // blockSize must be at least the marker's length.
  explicit MarkerScanner(const PackageFile& file, std::size_t blockSize = kDefaultBlockSize);

  // The offset of the first marker that starts at or after `from`.
  std::optional<std::uint64_t> FindFrom(std::uint64_t from);

  // The bytes from `offset` to the end of the block in memory, if the block
  // holds `offset`; empty otherwise. Valid until the next FindFrom.
  std::span<const unsigned char> Resident(std::uint64_t offset) const;

 private:
  void Load(std::uint64_t offset);
  std::uint64_t BlockEnd() const { return blockStart_ + blockLength_; }

  const PackageFile& file_;
  std::vector<unsigned char> block_;
  std::uint64_t blockStart_ = 0;
  std::size_t blockLength_ = 0;
  bool blockEndsFile_ = false;
};

}  // namespace korvalin
