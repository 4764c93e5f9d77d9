// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin::cli {

// One file of a package, as the gallery shows it.
struct GalleryItem {
  std::string fileName;    // the file written, in the page's folder
  std::string storedName;  // as the package holds it
  std::uint64_t size = 0;
  std::string type;                    // see DetectContentType
  std::optional<std::string> svgName;  // a drawing's SVG, in the page's folder
};

// One HTML page that shows the package's files: pictures in a grid (a
// drawing by its SVG), sounds with a player, anything else as a link; each
// with its stored name, size and type. Self-contained: its style inline, no
// script, nothing fetched but the files beside it, so that it works offline.
std::string GalleryPage(const std::string& title, const std::vector<GalleryItem>& items);

// Text as HTML content or a quoted attribute value.
std::string HtmlEscaped(std::string_view text);

// A file name as one relative URL path segment: every byte but the
// unreserved letters, digits and "-._~" percent-encoded, so that no name
// reads as a scheme, a query, a fragment or a further segment.
std::string PercentEncodedSegment(std::string_view name);

}  // namespace korvalin::cli
