// SPDX-License-Identifier: MIT
#include "PictureImage.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "DibAsBmp.h"
#include "Metafile.h"
#include "ThumbnailLimits.h"

namespace korvalin::thumbnailer {
namespace {

// Copies the bytes into a QByteArray for Qt's readers.
QByteArray AsByteArray(std::span<const unsigned char> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

// A null image means Qt could not allocate it, which becomes a PictureError rather than a blank
// picture.
QImage TransparentImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) {
    throw PictureError("no memory for the thumbnail");
  }
  image.fill(Qt::transparent);
  return image;
}

// `box` made as large as fits into a square of `side`, proportions kept.
QSize FittedSize(QSizeF box, int side) {
  // The smaller of the two scales fits both sides: a 400x100 box in 256 scales by 0.64 to 256x64;
  // a 10000x1 box rounds its height to 0, so it is clamped to 1.
  const double scale = std::min(side / box.width(), side / box.height());
  return {std::clamp(static_cast<int>(std::lround(box.width() * scale)), 1, side),
          std::clamp(static_cast<int>(std::lround(box.height() * scale)), 1, side)};
}

// The metafile becomes SVG, which QSvgRenderer draws; a conversion failure becomes a PictureError
// with the same text.
QImage DrawMetafile(const Picture& picture, int side) {
  std::string svg;
  try {
    svg = ConvertMetafileToSvg(picture.bytes);
  } catch (const MetafileError& error) {
    throw PictureError(error.what());
  }
  QSvgRenderer renderer(QByteArray::fromStdString(svg));
  if (!renderer.isValid()) {
    throw PictureError("its drawing cannot be shown");
  }
  // The view box is used first and the default size when it has none; the negated test also turns
  // away NaN.
  QSizeF box = renderer.viewBoxF().size();
  if (!(box.width() > 0 && box.height() > 0)) {
    box = renderer.defaultSize();
  }
  if (!(box.width() > 0 && box.height() > 0)) {
    throw PictureError("its drawing has no size");
  }
  // The drawing is rendered over the whole image, so it grows or shrinks until it meets the
  // square's width or height.
  QImage image = TransparentImage(FittedSize(box, side));
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
  painter.end();
  return image;
}

// The bytes Qt reads, and the format it reads them as.
std::pair<QByteArray, QByteArray> ReadableImage(const Picture& picture) {
  // Any type but "dib" is passed as it stands, its name being the format Qt reads it as.
  if (picture.type != "dib") {
    return {AsByteArray(picture.bytes), QByteArray::fromStdString(picture.type)};
  }
  const auto bmp = DibAsBmp(picture.bytes);
  if (!bmp) {
    throw PictureError("not a readable clipboard bitmap");
  }
  return {AsByteArray(*bmp), QByteArrayLiteral("bmp")};
}

QImage ReadImage(const Picture& picture, int side) {
  auto [data, format] = ReadableImage(picture);
  // `data` lives in this frame for as long as the buffer and reader that read from it.
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  // Applies the orientation stored in the image, such as a JPEG's.
  reader.setAutoTransform(true);
  // size() reads only the header, so the pixel count is checked before anything is decoded.
  const QSize full = reader.size();
  if (!full.isValid() || full.isEmpty()) {
    throw PictureError("not a readable " + picture.type + " image");
  }
  // Widened to 64 bits before multiplying, so two large int sides cannot overflow; 64 << 20 pixels
  // shows as 64 million.
  if (std::int64_t{full.width()} * full.height() > kLargestImagePixels) {
    throw PictureError("an image of more than " + std::to_string(kLargestImagePixels >> 20) +
                       " million pixels");
  }
  QSize wanted = full;
  // Only a larger image is scaled down, while it is decoded; a smaller one keeps its size.
  if (full.width() > side || full.height() > side) {
    wanted = FittedSize(full, side);
    reader.setScaledSize(wanted);
  }
  QImage image = reader.read();
  if (image.isNull()) {
    throw PictureError(reader.errorString().toStdString());
  }
  // A rotated JPEG comes out turned; fit what came out.
  if (image.width() > side || image.height() > side) {
    image =
        image.scaled(FittedSize(image.size(), side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  // The same format as a drawn metafile, so the sheet draws both alike.
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// A metafile is drawn through SVG, every other type read by Qt.
QImage DrawPicture(const Picture& picture, int side) {
  return IsMetafileType(picture.type) ? DrawMetafile(picture, side) : ReadImage(picture, side);
}

}  // namespace korvalin::thumbnailer
