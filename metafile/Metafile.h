// SPDX-License-Identifier: MIT
// Turns a Windows Metafile (placeable or plain WMF) or an Enhanced Metafile
// (EMF) into a standalone SVG 1.1 document. Toolkit-free, no system calls.
//
//   const std::string svg = korvalin::ConvertMetafileToSvg(bytes);  // throws MetafileError
//
// Any input is safe: the work is linear in the input size, the memory and the
// SVG are bounded by a fixed multiple of the input size plus a constant, and a
// picture that cannot be read throws MetafileError whose what() says why
// ("not a metafile", "record at byte 1234 runs past the end of the file", ...).
// Records the converter does not know are skipped.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace korvalin {

enum class MetafileKind {
  wmfPlaceable,  // WMF behind the 22-byte header with the key 0x9AC6CDD7
  wmf,           // WMF starting with its own header
  emf,           // Enhanced Metafile
};

// Thrown when a picture cannot be converted; what() gives the reason.
class MetafileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The kind of metafile the bytes start with, judged from the header alone;
// nothing when they do not look like one.
std::optional<MetafileKind> DetectMetafile(std::span<const unsigned char> bytes);

inline bool IsMetafile(std::span<const unsigned char> bytes) {
  return DetectMetafile(bytes).has_value();
}

// Thrown instead of an SVG when the caller's stop flag was set during the
// conversion.
class MetafileStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "conversion stopped"; }
};

// The SVG document (UTF-8) for a metafile of any of the three kinds. When
// `stop` becomes true, the conversion ends soon after by throwing
// MetafileStopped.
std::string ConvertMetafileToSvg(std::span<const unsigned char> bytes,
                                 const std::atomic<bool>* stop = nullptr);

// The SVG is at most this many times the input size plus kSvgSizeAllowance;
// a picture that would give more throws MetafileError.
inline constexpr std::size_t kSvgSizeFactor = 64;
inline constexpr std::size_t kSvgSizeAllowance = std::size_t{1} << 20;

}  // namespace korvalin
