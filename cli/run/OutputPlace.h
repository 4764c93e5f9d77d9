// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "PackageSources.h"

namespace korvalin::cli {

// Where a package's files go: the folder the user chose (or the package's
// own), and below it, with -d, folders named after where the package was
// found and after the package itself.
struct OutputPlace {
  std::filesystem::path chosen;
  std::filesystem::path below;  // relative; empty without -d

  std::filesystem::path Folder() const { return below.empty() ? chosen : chosen / below; }
};

// Throws RunError when the package's folder is a system folder and no -o
// says where else, or when no subfolder can be named after the package.
OutputPlace OutputPlaceFor(const PackageSource& source, const CliOptions& options);

// The gallery page's name: "index.html" in a package's own subfolder (-d),
// else the package's name without ".cil" and with ".html". Throws RunError
// when no file can be named after the package.
std::string GalleryPageName(const PackageSource& source, const CliOptions& options);

// Makes the folder. Those below the chosen one are named after the package
// and where it was found, not by the user, so none of them may be a link:
// one would send the files somewhere else. Throws ExtractError "Cannot
// create file <folder>".
void MakeOutputFolder(const OutputPlace& place);

// With -d: numbers the packages whose subfolders would be one with an
// earlier package's (two discs' gallery.cil, or a.cil and A.CIL), so that
// each writes into a folder of its own and none replaces another's files.
// Letter case, in any script, does not tell folders apart here, as on
// Windows.
void NumberNamesakes(std::vector<PackageSource>& sources, const CliOptions& options);

}  // namespace korvalin::cli
