// SPDX-License-Identifier: MIT
#include "DrawingToSvg.h"

#include <vector>

#include "ExtractError.h"
#include "Metafile.h"
#include "PackageRange.h"

namespace korvalin::cli {

bool IsDrawing(std::string_view type) {
  // Any other type, the empty string among them, is not a drawing.
  return type == "wmf-placeable" || type == "wmf" || type == "emf";
}

std::string SvgNameFor(const std::string& writtenName) {
  const auto dot = writtenName.find_last_of('.');
  // A dot at position 0 is not an extension, so ".wmf" becomes ".wmf.svg", "a.b.wmf" becomes
  // "a.b.svg" and "star" becomes "star.svg".
  const auto stemEnd = (dot == std::string::npos || dot == 0) ? writtenName.size() : dot;
  return writtenName.substr(0, stemEnd) + ".svg";
}

std::string DrawingToSvg(const PackageFile& package, const EmbeddedRecord& record,
                         const std::atomic<bool>* stop) {
  // The size is checked before reserve, so an oversized record never gets its buffer allocated.
  if (record.dataSize > kLargestDrawing) {
    throw MetafileError("larger than " + std::to_string(kLargestDrawing >> 20) +
                        " MiB, the most converted");
  }
  std::vector<unsigned char> bytes;
  bytes.reserve(record.dataSize);
  try {
    ReadRecordData(package, record, [&bytes](std::span<const unsigned char> piece) {
      bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
  } catch (const ExtractError& error) {
    // Read failures become MetafileError, so a caller that handles only that, as
    // CopyRecordsToStdout does, reports the drawing as not converted.
    throw MetafileError(error.what());
  }
  return ConvertMetafileToSvg(bytes, stop);
}

}  // namespace korvalin::cli
