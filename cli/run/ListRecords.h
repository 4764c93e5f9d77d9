// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>

#include "Report.h"
#include "Selection.h"

namespace korvalin::cli {

// Lists the records of the package at `path`: those `selection` takes as
// text, every one with whether it is taken as JSON.
std::int64_t ListRecords(const std::filesystem::path& path, const Selection& selection,
                         Report& report);

}  // namespace korvalin::cli
