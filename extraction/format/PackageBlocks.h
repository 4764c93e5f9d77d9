// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "PackageFile.h"

namespace korvalin {

// What a run reads the package through: a large block that the marker
// search moves along, and a small window for the record fields that lie past
// it, so that reading a name does not move the block away from the data the
// search goes on with. Only the first Size() bytes count, the package's size
// when it was opened, so a package that grows during a run is read as it was,
// and one that shrinks fails to read ("Stream read error") where the scan
// reaches its new end, rather than seeming to end there.
class PackageBlocks {
 public:
  static constexpr std::size_t kDefaultBlockSize = std::size_t{1} << 18;

  // The most any caller asks for at once: a marker.
  static constexpr std::size_t kMinimumBlockSize = 6;

  // blockSize must be at least kMinimumBlockSize.
  PackageBlocks(const PackageFile& file, std::size_t blockSize);
  PackageBlocks(const PackageBlocks&) = delete;
  PackageBlocks& operator=(const PackageBlocks&) = delete;

  std::uint64_t Size() const { return size_; }

  // The bytes from `offset` to the end of the block, with at least `wanted`
  // of them unless the package ends first: the block is moved to start at
  // `offset` when it holds fewer. Empty at or past the end. The view is valid
  // until the next call of At.
  std::span<const unsigned char> At(std::uint64_t offset, std::size_t wanted);

  // The bytes from `offset` to the end of the block, without reading: empty
  // when the block does not hold `offset`. Valid until the next At.
  std::span<const unsigned char> Resident(std::uint64_t offset) const;

  // For field reads: at least `wanted` bytes from `offset` (fewer only at the
  // end of the package), from the block when it holds them, else from the
  // small window, which is moved to `offset`. The block stays where it is.
  // Valid until the next At or Peek.
  std::span<const unsigned char> Peek(std::uint64_t offset, std::size_t wanted);

  // Whether the block in memory reaches the end of the package.
  bool BlockEndsPackage() const { return blockEndsPackage_; }
  std::uint64_t BlockEnd() const { return blockStart_ + blockLength_; }

 private:
  // Reads into `into` at `offset`, up to the size at open; returns how many
  // bytes count and whether they reach the end of the package. Throws
  // ExtractError "Stream read error" when the file ends before that size.
  std::pair<std::size_t, bool> Fill(std::uint64_t offset, std::span<unsigned char> into) const;

  static constexpr std::size_t kWindowSize = 4096;

  const PackageFile& file_;
  std::uint64_t size_;
  std::size_t blockSize_;
  std::unique_ptr<unsigned char[]> block_;
  std::uint64_t blockStart_ = 0;
  std::size_t blockLength_ = 0;
  bool blockEndsPackage_ = false;
  std::vector<unsigned char> window_;
  std::uint64_t windowStart_ = 0;
  std::size_t windowLength_ = 0;
  bool windowEndsPackage_ = false;
};

}  // namespace korvalin
