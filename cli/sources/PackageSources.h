// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "CliOptions.h"

namespace korvalin::cli {

// One package a run goes through.
struct PackageSource {
  std::filesystem::path path;  // "-" for standard input
  std::string shown;           // UTF-8, as messages and reports name it
  // The folder between a folder argument of -r and the package, kept under
  // the output folder with -d so that packages of one name stay apart.
  std::filesystem::path foundUnder;
  // With -d, for a package whose subfolder another package of the run took
  // first: the subfolder is "NAME (N)" instead of "NAME".
  unsigned namesake = 0;

  bool IsStandardInput() const { return path == "-"; }
};

// The packages the arguments name, in their order; with -r, the *.cil files
// (any case) under folder arguments, sorted. Folders that cannot be
// searched are reported in `errors`.
std::vector<PackageSource> FindPackages(const CliOptions& options,
                                        std::vector<std::string>& errors);

// The files of those packages as they are now, standard input's among them
// where it is a plain file.
std::vector<FileIdentity> IdentitiesOf(const std::vector<PackageSource>& sources);

}  // namespace korvalin::cli
