// SPDX-License-Identifier: MIT
#include "PackageRange.h"

#include <algorithm>
#include <vector>

#include "ExtractError.h"
#include "RunInterrupted.h"

namespace korvalin {
namespace {

// Pieces are 256 << 10 = 262144 bytes (256 KiB), the largest the buffer gets.
constexpr std::size_t kPieceSize = std::size_t{256} << 10;

}  // namespace

void ReadPackageRange(const PackageFile& package, std::uint64_t offset, std::uint64_t length,
                      const std::function<void(std::span<const unsigned char>)>& consume,
                      const std::atomic<bool>* stop) {
  // The buffer is the smaller of `length` and a piece, so a 100-byte range allocates 100 bytes,
  // and a zero length allocates nothing and skips the loop.
  std::vector<unsigned char> piece(
      static_cast<std::size_t>(std::min<std::uint64_t>(length, kPieceSize)));
  while (length > 0) {
    // The stop flag is checked before each piece, so an interruption falls between two calls to
    // `consume`.
    if (stop != nullptr && stop->load()) {
      throw RunInterrupted();
    }
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, piece.size()));
    // ReadAt may return fewer bytes than wanted, and the loop goes on from there; zero means the
    // package ended before the range.
    const std::size_t got = package.ReadAt(offset, std::span(piece.data(), wanted));
    if (got == 0) {
      throw ExtractError::StreamReadError();
    }
    consume(std::span(piece.data(), got));
    offset += got;
    length -= got;
  }
}

}  // namespace korvalin
