// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <stdexcept>

#include "Picture.h"

namespace korvalin::thumbnailer {

// Why a picture could not be drawn; what() is one line.
class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The picture drawn to fit a square of `side` pixels, its proportions kept,
// on a transparent background: a metafile fills the square's width or
// height; an image is made smaller when it is larger, never larger. Throws
// PictureError.
QImage DrawPicture(const Picture& picture, int side);

}  // namespace korvalin::thumbnailer
