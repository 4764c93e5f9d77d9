// SPDX-License-Identifier: MIT
#include "Metafile.h"

#include "ByteReader.h"
#include "EmfPlayer.h"
#include "WmfPlayer.h"

namespace korvalin {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"

bool LooksLikeWmfHeader(const metafile::ByteReader& reader, std::size_t at) {
  // A plain WMF header is 18 bytes. The check requires type 1 or 2, a header size of 9 words and
  // version 0x0100 or 0x0300.
  if (!reader.Has(at, 18)) {
    return false;
  }
  const std::uint16_t type = reader.U16(at), headerWords = reader.U16(at + 2),
                      version = reader.U16(at + 4);
  return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

}  // namespace

std::optional<MetafileKind> DetectMetafile(std::span<const unsigned char> bytes) {
  const metafile::ByteReader reader(bytes);
  // The EMF test needs record type 1 at offset 0 and the signature at offset 40. Only if both
  // keyed checks fail is the looser WMF header check tried.
  if (reader.Has(0, 4) && reader.U32(0) == kPlaceableKey) {
    return MetafileKind::wmfPlaceable;
  }
  if (reader.Has(0, 44) && reader.U32(0) == 1 && reader.U32(40) == kEmfSignature) {
    return MetafileKind::emf;
  }
  if (LooksLikeWmfHeader(reader, 0)) {
    return MetafileKind::wmf;
  }
  return std::nullopt;
}

std::string ConvertMetafileToSvg(std::span<const unsigned char> bytes,
                                 const std::atomic<bool>* stop) {
  const auto kind = DetectMetafile(bytes);
  if (!kind) {
    throw MetafileError("not a metafile");
  }
  // For example, a 10,000-byte input may produce at most 640,000 + 1,048,576 = 1,688,576 bytes of
  // SVG.
  const std::size_t maxBytes = bytes.size() * kSvgSizeFactor + kSvgSizeAllowance;
  switch (*kind) {
    case MetafileKind::wmfPlaceable:
      return metafile::ConvertWmf(bytes, true, maxBytes, stop);
    case MetafileKind::wmf:
      return metafile::ConvertWmf(bytes, false, maxBytes, stop);
    case MetafileKind::emf:
      return metafile::ConvertEmf(bytes, maxBytes, stop);
  }
  // This line is reached only when `kind` holds a value outside the three enumerators.
  throw MetafileError("not a metafile");
}

}  // namespace korvalin
