// SPDX-License-Identifier: MIT
#include "ThumbnailSheet.h"

#include <QPainter>
#include <algorithm>

namespace korvalin::thumbnailer {

QImage ThumbnailSheet(const std::vector<QImage>& images, int side) {
  // A single image is the thumbnail, at its own size.
  if (images.size() == 1) {
    return images.front();
  }
  // Images past the fourth are not drawn.
  const int count = static_cast<int>(std::min<std::size_t>(images.size(), 4));
  const int columns = 2;
  const int rows = count <= 2 ? 1 : 2;
  // For side 256: gap = 8 and cell = (256 - 8) / 2 = 124, so the sheet is 256 wide, 124 high with
  // one row and 256 with two.
  const int gap = std::max(2, side / 32);
  const int cell = std::max(1, (side - gap) / 2);
  QImage sheet(columns * cell + gap, rows * cell + (rows - 1) * gap,
               QImage::Format_ARGB32_Premultiplied);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int i = 0; i < count; ++i) {
    QImage image = images[static_cast<std::size_t>(i)];
    // Only an image larger than its cell is scaled down, proportions kept.
    if (image.width() > cell || image.height() > cell) {
      image = image.scaled(cell, cell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The image is centred in its cell, with integer division, which can put the odd pixel on the
    // right or below.
    const int left = (i % columns) * (cell + gap) + (cell - image.width()) / 2;
    const int top = (i / columns) * (cell + gap) + (cell - image.height()) / 2;
    painter.drawImage(left, top, image);
  }
  painter.end();
  return sheet;
}

}  // namespace korvalin::thumbnailer
