// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "Picture.h"

namespace korvalin::thumbnailer {

// Why the input gives no thumbnail; what() is one line.
class NothingToDraw : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Passes the input's pictures, in order, to `take` until it returns false:
// the drawing of a single WMF or EMF file, or the first pictures of a
// package, told apart by the content and not the name. Everything is read
// in memory, within ThumbnailLimits.h. Throws NothingToDraw when the input
// cannot be read at all.
void ForEachInputPicture(const std::filesystem::path& input,
                         const std::function<bool(Picture)>& take);

}  // namespace korvalin::thumbnailer
