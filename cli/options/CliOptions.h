// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KeptFiles.h"
#include "OnConflict.h"
#include "OutputBudget.h"

namespace korvalin::cli {

enum class Mode { extract, list, toStdout };
enum class Format { text, json };

struct CliOptions {
  std::vector<std::filesystem::path> packages;        // "-" is standard input
  std::optional<std::filesystem::path> outputFolder;  // default: each package's own folder
  bool subfolders = false;
  bool recursive = false;
  Mode mode = Mode::extract;
  Format format = Format::text;
  std::vector<std::string> include;  // UTF-8 globs
  std::vector<std::string> exclude;
  bool force = false;
  bool verbose = false;
  bool quiet = false;
  OnConflict onConflict = OnConflict::overwrite;
  OutputLimit outputLimit;
  unsigned jobs = 1;
  // The terminal cannot move its cursor (TERM=dumb): progress in plain lines.
  bool plainProgress = false;
  // The run has more than one package: each listing is headed by its name.
  bool severalPackages = false;
  // --convert svg: each WMF or EMF record written also gets an SVG beside it
  // (with --to-stdout, the SVG is written instead of the record's data).
  bool convertToSvg = false;
  // --gallery: one HTML page showing the package's files (implies
  // convertToSvg, since browsers show no metafiles).
  bool gallery = false;
  // --open: each gallery page written is opened with the program the
  // system has for it, once the whole run has succeeded.
  bool openGallery = false;
  // Set when the user asks the program to stop; null when nobody watches.
  const std::atomic<bool>* stop = nullptr;
  // The packages of the whole run, as they were at its start: no package's
  // record replaces another of them before or while it is read.
  std::shared_ptr<const FileSet> packagesOfTheRun;
};

}  // namespace korvalin::cli
