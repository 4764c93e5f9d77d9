// SPDX-License-Identifier: MIT
#include "RecordData.h"

#include <algorithm>
#include <array>

#include "ContentType.h"
#include "PackageRange.h"
#include "Sha256.h"

namespace korvalin::cli {

std::string_view ContentTypeOf(const PackageFile& package, const EmbeddedRecord& record) {
  std::array<unsigned char, kContentTypeBytes> head{};
  // At most kContentTypeBytes are read, and fewer when the data is shorter; a record with no data
  // reads nothing.
  const std::size_t wanted = std::min<std::size_t>(head.size(), record.dataSize);
  // got can fall short of wanted when the package ends early, and only the bytes actually read are
  // detected.
  const std::size_t got = package.ReadAt(record.DataOffset(), std::span(head).first(wanted));
  return DetectContentType(std::span(head).first(got));
}

std::string Sha256Of(const PackageFile& package, const EmbeddedRecord& record) {
  Sha256 sha;
  ReadRecordData(package, record,
                 [&sha](std::span<const unsigned char> bytes) { sha.Update(bytes); });
  return sha.HexDigest();
}

}  // namespace korvalin::cli
