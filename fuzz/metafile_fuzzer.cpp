// SPDX-License-Identifier: MIT
// Runs the metafile converter on arbitrary bytes. A crash, a sanitizer
// report, an SVG over its promised size or an error without a reason is a
// finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const unsigned char> bytes(data, size);
  try {
    const std::string svg = korvalin::ConvertMetafileToSvg(bytes);
    if (svg.size() > size * korvalin::kSvgSizeFactor + korvalin::kSvgSizeAllowance + 4096) {
      std::fprintf(stderr, "SVG of %zu bytes from %zu bytes\n", svg.size(), size);
      std::abort();
    }
    if (svg.rfind("<?xml", 0) != 0 || svg.find("</svg>") == std::string::npos) {
      std::fprintf(stderr, "no whole SVG document\n");
      std::abort();
    }
  } catch (const korvalin::MetafileError& error) {
    if (std::string(error.what()).empty()) {
      std::fprintf(stderr, "an error without a reason\n");
      std::abort();
    }
  }
  return 0;
}
