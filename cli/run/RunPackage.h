// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

#include "CliOptions.h"
#include "OrderedOutput.h"
#include "PackageSources.h"
#include "TerminalProgress.h"

namespace korvalin::cli {

// How a package's run ended: whether it succeeded (else the error has been
// written to standard error), and the gallery page it wrote, if any.
struct PackageOutcome {
  bool succeeded = false;
  std::optional<std::filesystem::path> galleryPage;
};

// Lists or extracts one package as the options say, writing on its channel
// of `output`. With `progressColumns` (the terminal's width) an extraction
// draws a progress bar on standard error.
PackageOutcome RunPackage(const PackageSource& source, const CliOptions& options,
                          OrderedOutput& output, std::size_t channel,
                          const TerminalProgress::Columns& progressColumns);

}  // namespace korvalin::cli
