// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace korvalin::thumbnailer {

// A picture's bytes, as read from the input, and its content type: "wmf",
// "wmf-placeable", "emf", "gif", "jpeg", "png", "bmp" or "dib" (a clipboard
// bitmap: a BMP without its file header).
struct Picture {
  std::string type;
  std::vector<unsigned char> bytes;
};

// Whether a content type (see DetectContentType) is one the thumbnail shows.
bool IsDrawnType(const std::string& type);
bool IsMetafileType(const std::string& type);

}  // namespace korvalin::thumbnailer
