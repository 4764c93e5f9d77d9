// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <vector>

namespace korvalin::thumbnailer {

// The thumbnail of `images` (one to four, each at most `side` pixels a
// side): one image is the thumbnail as it is; two stand side by side, three
// or four in a 2x2 grid, each made smaller to fit its cell and centred in
// it, on a transparent background. At most `side` x `side`.
QImage ThumbnailSheet(const std::vector<QImage>& images, int side);

}  // namespace korvalin::thumbnailer
