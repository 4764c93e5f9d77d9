// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "CliOptions.h"
#include "PackageSources.h"
#include "Report.h"
#include "Selection.h"
#include "TerminalProgress.h"

namespace korvalin::cli {

// What an extraction wrote: the count of the records' files, and where its
// gallery page is, if it wrote one.
struct Extracted {
  std::int64_t files = 0;
  std::optional<std::filesystem::path> galleryPage;
};

// Extracts the records `selection` takes from the package at `path` (the
// source's own path, or where standard input was put), reporting each. With
// `progressColumns` (the terminal's width) it draws a progress bar on
// standard error. Throws ExtractError or RunError when it fails.
Extracted ExtractRecords(const std::filesystem::path& path, const PackageSource& source,
                         const Selection& selection, const CliOptions& options,
                         const TerminalProgress::Columns& progressColumns, Report& report);

}  // namespace korvalin::cli
