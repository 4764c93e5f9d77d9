// SPDX-License-Identifier: MIT
#include "PackageBlocks.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "ExtractError.h"

namespace korvalin {

PackageBlocks::PackageBlocks(const PackageFile& file, std::size_t blockSize)
    : file_(file),
      size_(file.Size()),
      // A small package needs no more memory than its size.
      blockSize_(std::max(kMinimumBlockSize,
                          static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, size_)))),
      block_(std::make_unique_for_overwrite<unsigned char[]>(blockSize_)),
      window_(kWindowSize) {
  if (blockSize < kMinimumBlockSize) {
    throw std::invalid_argument("package block is too small");
  }
}

std::pair<std::size_t, bool> PackageBlocks::Fill(std::uint64_t offset,
                                                 std::span<unsigned char> into) const {
  // The whole buffer is asked for even at the end, so that a file which
  // fails to read fails here; bytes past the size at open are ignored.
  const std::size_t got = file_.ReadAt(offset, into);
  const std::uint64_t left = offset < size_ ? size_ - offset : 0;
  const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(got, left));
  if (length < left && got < into.size()) {
    throw ExtractError::StreamReadError();  // the package has shrunk since it was opened
  }
  return {length, length == left};
}

std::span<const unsigned char> PackageBlocks::Peek(std::uint64_t offset, std::size_t wanted) {
  if (const auto resident = Resident(offset);
      resident.size() >= wanted || (!resident.empty() && blockEndsPackage_)) {
    return resident;
  }
  const std::uint64_t windowEnd = windowStart_ + windowLength_;
  const bool holdsOffset = offset >= windowStart_ && offset < windowEnd;
  if (!holdsOffset || (offset + wanted > windowEnd && !windowEndsPackage_)) {
    windowStart_ = offset;
    std::tie(windowLength_, windowEndsPackage_) = Fill(offset, window_);
  }
  if (offset < windowStart_ || offset >= windowStart_ + windowLength_) {
    return {};
  }
  const auto skip = static_cast<std::size_t>(offset - windowStart_);
  return {window_.data() + skip, windowLength_ - skip};
}

std::span<const unsigned char> PackageBlocks::Resident(std::uint64_t offset) const {
  if (offset < blockStart_ || offset >= BlockEnd()) {
    return {};
  }
  const auto skip = static_cast<std::size_t>(offset - blockStart_);
  return {block_.get() + skip, blockLength_ - skip};
}

std::span<const unsigned char> PackageBlocks::At(std::uint64_t offset, std::size_t wanted) {
  const bool holdsOffset = offset >= blockStart_ && (offset < BlockEnd() || blockEndsPackage_);
  const bool holdsEnough = blockEndsPackage_ || offset + wanted <= BlockEnd();
  if (!holdsOffset || !holdsEnough) {
    blockLength_ = 0;  // nothing trustworthy should the read fail
    blockStart_ = offset;
    std::tie(blockLength_, blockEndsPackage_) = Fill(offset, {block_.get(), blockSize_});
  }
  return Resident(offset);
}

}  // namespace korvalin
