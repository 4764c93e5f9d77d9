// SPDX-License-Identifier: MIT
#include "PackageBlocks.h"

#include <algorithm>
#include <stdexcept>

namespace korvalin {

PackageBlocks::PackageBlocks(const PackageFile& file, std::size_t blockSize)
    : file_(file), size_(file.Size()), block_(blockSize) {
  if (blockSize < kMinimumBlockSize) {
    throw std::invalid_argument("package block is too small");
  }
}

void PackageBlocks::Load(std::uint64_t offset) {
  blockStart_ = offset;
  // A whole block is asked for even at the end, so that a file which fails
  // to read fails here; bytes past the size at open are ignored.
  const std::size_t got = file_.ReadAt(offset, block_);
  const std::uint64_t left = offset < size_ ? size_ - offset : 0;
  blockLength_ = static_cast<std::size_t>(std::min<std::uint64_t>(got, left));
  blockEndsPackage_ = blockLength_ == left || got < block_.size();
}

std::span<const unsigned char> PackageBlocks::Resident(std::uint64_t offset) const {
  if (offset < blockStart_ || offset >= BlockEnd()) {
    return {};
  }
  const auto skip = static_cast<std::size_t>(offset - blockStart_);
  return {block_.data() + skip, blockLength_ - skip};
}

std::span<const unsigned char> PackageBlocks::At(std::uint64_t offset, std::size_t wanted) {
  const bool holdsOffset = offset >= blockStart_ && (offset < BlockEnd() || blockEndsPackage_);
  const bool holdsEnough = blockEndsPackage_ || offset + wanted <= BlockEnd();
  if (!holdsOffset || !holdsEnough) {
    Load(offset);
  }
  return Resident(offset);
}

}  // namespace korvalin
