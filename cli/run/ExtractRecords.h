// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>

#include "CliOptions.h"
#include "PackageSources.h"
#include "Report.h"
#include "Selection.h"
#include "TerminalProgress.h"

namespace korvalin::cli {

// Extracts the records `selection` takes from the package at `path` (the
// source's own path, or where standard input was put), reporting each. With
// `progressColumns` (the terminal's width) it draws a progress bar on
// standard error. Throws ExtractError or RunError when it fails.
std::int64_t ExtractRecords(const std::filesystem::path& path, const PackageSource& source,
                            const Selection& selection, const CliOptions& options,
                            const TerminalProgress::Columns& progressColumns, Report& report);

}  // namespace korvalin::cli
