// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>

#include "CliOptions.h"
#include "Report.h"
#include "Selection.h"

namespace korvalin::cli {

// Writes the data of the records `selection` takes to the report, one after
// another, held to the same output limit as an extraction. Throws RunError
// when standard output is the package itself.
std::int64_t CopyRecordsToStdout(const std::filesystem::path& path, const Selection& selection,
                                 const CliOptions& options, Report& report);

}  // namespace korvalin::cli
