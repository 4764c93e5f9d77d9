// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>

#include "CommandLine.h"

namespace korvalin::cli {

// What the program needs to know of the terminal, from the system's side.
struct Terminal {
  bool outputIsTerminal = false;
  bool errorIsTerminal = false;
  std::function<std::optional<int>()> columns;  // of the terminal on standard error
  bool cursorMoves = true;                      // false for TERM=dumb
};

// The whole program, from its arguments to its exit status.
int RunCli(const CommandLine& commandLine, const Terminal& terminal);

}  // namespace korvalin::cli
