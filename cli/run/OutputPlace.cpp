// SPDX-License-Identifier: MIT
#include "OutputPlace.h"

#include <set>
#include <string>
#include <system_error>

#include "AsciiCase.h"
#include "ExtractError.h"
#include "FoldCase.h"
#include "OutputFileName.h"
#include "PackageFolder.h"
#include "RunError.h"
#include "SystemFolder.h"
#include "Utf8Path.h"
#include "Utf8Text.h"

namespace korvalin::cli {
namespace {

// The package's file name without ".cil" (in any case). A package named
// "..cil" or "...cil" would name the output folder or its parent: refused.
std::filesystem::path SubfolderName(const std::filesystem::path& package) {
  std::filesystem::path name =
      LowerAscii(Utf8FromPath(package.extension())) == ".cil" ? package.stem() : package.filename();
  // Windows would hold "a." as "a", the folder of another package.
  if (name.empty() || name == "." || name == ".." || !SystemCanHold(Utf8FromPath(name))) {
    throw RunError("Cannot create file " + Utf8FromPath(name) +
                   ": no subfolder can be named after this package");
  }
  return name;
}

}  // namespace

OutputPlace OutputPlaceFor(const PackageSource& source, const CliOptions& options) {
  OutputPlace place;
  if (options.outputFolder) {
    place.chosen = *options.outputFolder;
    if (options.subfolders && !source.foundUnder.empty() && source.foundUnder != ".") {
      place.below = source.foundUnder;
    }
  } else {
    place.chosen = FolderOfPackage(source.path);
    if (IsSystemFolder(place.chosen)) {
      throw RunError(Utf8FromPath(place.chosen) + " is no folder to write into; give -o DIR");
    }
  }
  if (options.subfolders) {
    std::filesystem::path name =
        source.IsStandardInput() ? std::filesystem::path("stdin") : SubfolderName(source.path);
    if (source.namesake > 0) {
      name += " (" + std::to_string(source.namesake) + ")";
    }
    place.below /= name;
  }
  return place;
}

std::string GalleryPageName(const PackageSource& source, const CliOptions& options) {
  if (options.subfolders) {
    return "index.html";
  }
  return (source.IsStandardInput() ? std::string("stdin")
                                   : Utf8FromPath(SubfolderName(source.path))) +
         ".html";
}

void MakeOutputFolder(const OutputPlace& place) {
  std::error_code error;
  std::filesystem::create_directories(place.chosen, error);
  if (error) {
    throw ExtractError::CannotCreateFile(Utf8FromPath(place.chosen), error);
  }
  std::filesystem::path folder = place.chosen;
  for (const std::filesystem::path& part : place.below) {
    folder /= part;
    std::filesystem::create_directory(folder, error);
    if (!error && std::filesystem::is_symlink(std::filesystem::symlink_status(folder, error))) {
      error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    if (error) {
      throw ExtractError::CannotCreateFile(Utf8FromPath(folder), error);
    }
  }
}

void NumberNamesakes(std::vector<PackageSource>& sources, const CliOptions& options) {
  std::set<std::u32string> taken;
  for (PackageSource& source : sources) {
    // Folders that differ in case alone are one folder on Windows, in any
    // script ("É" and "é" too), and are kept apart everywhere.
    const auto key = [&] {
      std::u32string folded =
          CodePointsOf(Utf8FromPath(OutputPlaceFor(source, options).Folder().lexically_normal()));
      for (char32_t& c : folded) {
        c = FoldCase(c);
      }
      return folded;
    };
    try {
      while (!taken.insert(key()).second) {
        ++source.namesake;
      }
    } catch (const RunError&) {
      // No subfolder can be named after it: it fails on its own in its turn.
    }
  }
}

}  // namespace korvalin::cli
