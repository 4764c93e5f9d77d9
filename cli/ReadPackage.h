// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "CliOptions.h"
#include "PackageReader.h"
#include "Report.h"
#include "Selection.h"

namespace korvalin::cli {

// The runs that only read the package.

// Lists the records of the package at `path`, those `selection` takes.
std::int64_t ListRecords(const std::filesystem::path& path, const Selection& selection,
                         Report& report);

// Writes the data of the records `selection` takes to the report, one after
// another, held to the same output limit as an extraction.
std::int64_t CopyRecordsToStdout(const std::filesystem::path& path, const Selection& selection,
                                 const CliOptions& options, Report& report);

// The name a record is matched and listed by: its output name, or nothing
// when it has none.
std::optional<std::string> ValidOutputName(const EmbeddedRecord& record);

}  // namespace korvalin::cli
