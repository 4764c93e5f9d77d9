// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

#include "CliOptions.h"
#include "OrderedOutput.h"
#include "PackageSources.h"
#include "TerminalProgress.h"

namespace korvalin::cli {

// Lists or extracts one package as the options say, writing on its channel
// of `output`. Returns false when it failed; the error has then been
// written to standard error. With `progressColumns` (the terminal's width)
// an extraction draws a progress bar on standard error.
bool RunPackage(const PackageSource& source, const CliOptions& options, OrderedOutput& output,
                std::size_t channel, const TerminalProgress::Columns& progressColumns);

}  // namespace korvalin::cli
