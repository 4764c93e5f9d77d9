// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvalin::thumbnailer {

// What one thumbnail may cost, whatever the input: a file manager runs the
// thumbnailer on every file it shows, hostile ones among them.

// Markers are looked for in the first this many bytes of a package only.
inline constexpr std::uint64_t kScannedBytes = std::uint64_t{64} << 20;
// The records looked at, pictures or not.
inline constexpr int kRecordsLooked = 256;
// The pictures a package's thumbnail shows, in a 2x2 grid.
inline constexpr int kPicturesShown = 4;
// The largest metafile drawn: its SVG may be 64 times as large (see
// Metafile.h), and clip-art metafiles are a few hundred kilobytes.
inline constexpr std::uint64_t kLargestDrawing = std::uint64_t{2} << 20;
// The largest GIF, JPEG, PNG or BMP read.
inline constexpr std::uint64_t kLargestImage = std::uint64_t{16} << 20;
// The most pixels an image may declare: Qt decodes a large one row by row
// into its thumbnail, in little memory but in time that grows with them.
inline constexpr std::int64_t kLargestImagePixels = std::int64_t{64} << 20;
// The most memory Qt may take for one decoded image, in MiB
// (QImageReader::setAllocationLimit).
inline constexpr int kImageAllocationMiB = 128;
// Larger thumbnails are asked for, but none is drawn larger than this.
inline constexpr int kLargestThumbnail = 1024;

}  // namespace korvalin::thumbnailer
