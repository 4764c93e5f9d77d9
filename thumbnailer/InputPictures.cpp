// SPDX-License-Identifier: MIT
#include "InputPictures.h"

#include <algorithm>
#include <array>
#include <string>

#include "ExtractError.h"
#include "Metafile.h"
#include "PackageFile.h"
#include "PackagePictures.h"
#include "PackageRange.h"
#include "ThumbnailLimits.h"

namespace korvalin::thumbnailer {
namespace {

// Enough of the start for DetectMetafile's header checks.
constexpr std::size_t kHeadBytes = 64;

// Gives the content type names that IsMetafileType accepts; the return after the switch covers a
// value outside the enumerators.
std::string MetafileTypeName(MetafileKind kind) {
  switch (kind) {
    case MetafileKind::wmfPlaceable:
      return "wmf-placeable";
    case MetafileKind::wmf:
      return "wmf";
    case MetafileKind::emf:
      return "emf";
  }
  return "wmf";
}

// The size is checked before anything is read; the message gives it in MiB, so 2 << 20 shows as 2.
Picture WholeMetafile(const PackageFile& file, MetafileKind kind) {
  if (file.Size() > kLargestDrawing) {
    throw NothingToDraw("the metafile is larger than " + std::to_string(kLargestDrawing >> 20) +
                        " MiB, the most drawn");
  }
  Picture picture{MetafileTypeName(kind), {}};
  picture.bytes.reserve(static_cast<std::size_t>(file.Size()));
  // The file comes in pieces, each appended in order after the memory reserved above.
  ReadPackageRange(file, 0, file.Size(), [&picture](std::span<const unsigned char> piece) {
    picture.bytes.insert(picture.bytes.end(), piece.begin(), piece.end());
  });
  return picture;
}

}  // namespace

// Up to 64 bytes are read from the start; a shorter file gives fewer, and only those are checked,
// so the content and not the name decides.
void ForEachInputPicture(const std::filesystem::path& input,
                         const std::function<bool(Picture)>& take) {
  try {
    const PackageFile file(input);
    std::array<unsigned char, kHeadBytes> head{};
    const std::size_t got = file.ReadAt(0, head);
    if (const auto kind = DetectMetafile(std::span(head).first(got))) {
      // A metafile is the only picture, so what take returns no longer matters.
      take(WholeMetafile(file, *kind));
      return;
    }
    ForEachPackagePicture(file, take);
  } catch (const ExtractError& error) {
    // The path is said already, ahead of the reason.
    std::string reason = error.GetKind() == ExtractError::Kind::cannotOpenFile
                             ? "cannot be read as a file"
                             : error.what();
    // A reason from the system, when the error carries one, goes after the kind of failure.
    if (error.Reason()) {
      reason += ": " + error.Reason().message();
    }
    // Each read failure, from the metafile or the package, leaves as NothingToDraw, so
    // DrawThumbnail catches one type.
    throw NothingToDraw(reason);
  }
}

}  // namespace korvalin::thumbnailer
