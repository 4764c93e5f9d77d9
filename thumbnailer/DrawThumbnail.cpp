// SPDX-License-Identifier: MIT
#include "DrawThumbnail.h"

#include <QImage>
#include <algorithm>
#include <new>
#include <vector>

#include "InputPictures.h"
#include "PictureImage.h"
#include "PngOutput.h"
#include "ThumbnailLimits.h"
#include "ThumbnailSheet.h"

namespace korvalin::thumbnailer {
namespace {

// The path as text, for the one line of reason.
std::string Shown(const std::filesystem::path& path) { return path.string(); }

}  // namespace

std::optional<std::string> DrawThumbnail(const ThumbnailArguments& arguments) {
  // The parser keeps the size at 1 or more; this caps it.
  const int side = std::min(arguments.size, kLargestThumbnail);
  const std::string input = Shown(arguments.input);
  try {
    std::vector<QImage> images;
    int pictures = 0;
    std::string lastFailure;
    // Every picture passed is counted, drawn or not; a picture that fails keeps only its message
    // and the search goes on, stopping once kPicturesShown are drawn.
    ForEachInputPicture(arguments.input, [&](const Picture& picture) {
      ++pictures;
      try {
        images.push_back(DrawPicture(picture, side));
      } catch (const PictureError& error) {
        lastFailure = error.what();
      }
      return images.size() < static_cast<std::size_t>(kPicturesShown);
    });
    // Tells an input with no picture apart from one whose pictures all failed, the last failure
    // given as the reason.
    if (images.empty()) {
      if (pictures == 0) {
        return input + ": no picture to draw";
      }
      return input + ": no picture could be drawn: " + lastFailure;
    }
    WritePng(ThumbnailSheet(images, side), arguments.output);
  } catch (const NothingToDraw& error) {
    return input + ": " + error.what();
  } catch (const OutputError& error) {
    return Shown(arguments.output) + ": " + error.what();
  } catch (const std::bad_alloc&) {
    return input + ": out of memory";
  }
  return std::nullopt;
}

}  // namespace korvalin::thumbnailer
