// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "EmbeddedRecord.h"
#include "PackageFile.h"

namespace korvalin::cli {

// The largest drawing converted: a clip-art metafile is a few hundred
// kilobytes at most, and the whole of it is held in memory.
inline constexpr std::uint64_t kLargestDrawing = std::uint64_t{16} << 20;

// Whether records of this content type (see DetectContentType) are drawings
// that --convert svg turns into SVG.
bool IsDrawing(std::string_view type);

// The SVG's name for a file written as `writtenName`: its last extension
// replaced, "star (1).wmf" -> "star (1).svg" (a leading dot starts none).
std::string SvgNameFor(const std::string& writtenName);

// The record's drawing as an SVG document. Throws MetafileError with the
// reason when it cannot be converted, and MetafileStopped when `stop` (which
// may be null) became true meanwhile.
std::string DrawingToSvg(const PackageFile& package, const EmbeddedRecord& record,
                         const std::atomic<bool>* stop);

}  // namespace korvalin::cli
