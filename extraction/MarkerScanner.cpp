/*
 * Searches package bytes for the marker. FindMarker checks one span, using memchr to jump to each
 * possible first byte and memcmp to test the whole marker there. MarkerScanner::FindFrom keeps one
 * block of the file loaded and searches from the asked position. It reloads the block at that
 * position when the position leaves the block, or when too few bytes remain for a whole marker.
 * After a block with no match, it steps on but keeps the block's last marker-length-minus-one
 * bytes.
 */
#include "MarkerScanner.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "RecordLayout.h"

namespace korvalin {

std::optional<std::size_t> FindMarker(std::span<const unsigned char> bytes) {
  if (bytes.size() < kMarker.size()) {
    return std::nullopt;
  }
  // Every start that leaves room for the whole marker lies before `last`.
  const unsigned char* const first = bytes.data();
  // With 10 bytes and a 4-byte marker, `last` is first + 7, so starts 0 through 6 are tried.
  const unsigned char* const last = first + (bytes.size() - kMarker.size() + 1);
  for (const unsigned char* at = first; at < last; ++at) {
    at = static_cast<const unsigned char*>(
        std::memchr(at, kMarker[0], static_cast<std::size_t>(last - at)));
    if (at == nullptr) {
      break;
    }
    // On a mismatch the loop's ++at resumes the memchr scan one byte past this candidate.
    if (std::memcmp(at, kMarker.data(), kMarker.size()) == 0) {
      return static_cast<std::size_t>(at - first);
    }
  }
  return std::nullopt;
}

MarkerScanner::MarkerScanner(const PackageFile& file, std::size_t blockSize)
    : file_(file), block_(blockSize) {
  // A block shorter than a marker could never hold one whole, so FindFrom would reload at the same
  // offset forever.
  if (blockSize < kMarker.size()) {
    throw std::invalid_argument("MarkerScanner block is smaller than a marker");
  }
}

void MarkerScanner::Load(std::uint64_t offset) {
  blockStart_ = offset;
  blockLength_ = file_.ReadAt(offset, block_);
  // A short read is taken as the end of the file.
  blockEndsFile_ = blockLength_ < block_.size();
}

std::optional<std::uint64_t> MarkerScanner::FindFrom(std::uint64_t from) {
  std::uint64_t at = from;
  for (;;) {
    const bool inBlock = at >= blockStart_ && at < BlockEnd();
    // At the file's end the remaining bytes are searched as they are, since a reload could not
    // bring more.
    const bool roomForMarker = blockEndsFile_ || at + kMarker.size() <= BlockEnd();
    if (!inBlock || !roomForMarker) {
      Load(at);
    }
    const auto skip = static_cast<std::size_t>(at - blockStart_);
    const std::span<const unsigned char> rest(block_.data() + skip, blockLength_ - skip);
    if (const auto found = FindMarker(rest)) {
      return at + *found;
    }
    if (blockEndsFile_) {
      return std::nullopt;
    }
    // The last bytes may begin a marker that the next block completes.
    at = std::max(at, BlockEnd() - (kMarker.size() - 1));
  }
}

}  // namespace korvalin
