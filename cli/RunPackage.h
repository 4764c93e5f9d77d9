#pragma once

#include <string>

#include "CliOptions.h"
#include "Report.h"

namespace korvalin::cli {

// Lists or extracts one package as the options say. Returns false when it
// failed; the error has then been written to standard error.
bool RunPackage(const std::string& package, const CliOptions& options, Report& report);

}  // namespace korvalin::cli
