// SPDX-License-Identifier: MIT
#include "RecordData.h"

#include <algorithm>
#include <array>
#include <vector>

#include "ContentType.h"
#include "ExtractError.h"
#include "Sha256.h"

namespace korvalin::cli {
namespace {

// Record data passes through a buffer of 2^20 bytes (1 MiB), so a large record never needs a
// buffer as large as itself.
constexpr std::size_t kPieceSize = std::size_t{1} << 20;

}  // namespace

std::string_view ContentTypeOf(const PackageFile& package, const EmbeddedRecord& record) {
  std::array<unsigned char, kContentTypeBytes> head{};
  // At most kContentTypeBytes are read, fewer for a short record. Detection is given only the
  // bytes actually read, so a package cut short gives a shorter head rather than an error.
  const std::size_t wanted = std::min<std::size_t>(head.size(), record.dataSize);
  const std::size_t got = package.ReadAt(record.DataOffset(), std::span(head).first(wanted));
  return DetectContentType(std::span(head).first(got));
}

void ReadRecordData(const PackageFile& package, const EmbeddedRecord& record,
                    const std::function<void(std::span<const unsigned char>)>& consume) {
  // The buffer is sized to the smaller of a piece and the data, so a record of 0 bytes allocates
  // nothing, the loop never runs and `consume` is never called. For example, a 2.5 MiB record is
  // passed on as 1 MiB, 1 MiB and 0.5 MiB.
  std::vector<unsigned char> piece(std::min<std::size_t>(kPieceSize, record.dataSize));
  std::uint64_t offset = record.DataOffset();
  std::uint64_t left = record.dataSize;
  while (left > 0) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    const std::size_t got = package.ReadAt(offset, std::span(piece).first(wanted));
    // A short read means the package ended before the data did; it throws rather than passing on a
    // partial piece.
    if (got != wanted) {
      throw ExtractError::StreamReadError();
    }
    consume(std::span(piece).first(got));
    offset += got;
    left -= got;
  }
}

// Reads the whole record a second time, feeding each piece to the digest.
std::string Sha256Of(const PackageFile& package, const EmbeddedRecord& record) {
  Sha256 sha;
  ReadRecordData(package, record,
                 [&sha](std::span<const unsigned char> bytes) { sha.Update(bytes); });
  return sha.HexDigest();
}

}  // namespace korvalin::cli
