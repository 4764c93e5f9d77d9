// SPDX-License-Identifier: MIT
#pragma once

#include <variant>

#include "CliOptions.h"
#include "CommandLine.h"

namespace korvalin::cli {

inline constexpr int kUsageError = 2;

// The options the command line asks for, or the exit status when it asked
// for help or the version (printed on standard output) or was wrong (a
// usage error, printed on standard error).
std::variant<CliOptions, int> ParseArguments(const CommandLine& commandLine);

// Prints "korvalin-cli: <message>" and the hint to --help on standard error
// and returns kUsageError.
int UsageError(const std::string& message);

}  // namespace korvalin::cli
