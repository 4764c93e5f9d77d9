// SPDX-License-Identifier: MIT
#include "Picture.h"

namespace korvalin::thumbnailer {

// Exact, case-sensitive names, the three that MetafileTypeName gives.
bool IsMetafileType(const std::string& type) {
  return type == "wmf-placeable" || type == "wmf" || type == "emf";
}

// "dib" counts as drawn because ReadImage turns it into a BMP first.
bool IsDrawnType(const std::string& type) {
  return IsMetafileType(type) || type == "gif" || type == "jpeg" || type == "png" ||
         type == "bmp" || type == "dib";
}

}  // namespace korvalin::thumbnailer
