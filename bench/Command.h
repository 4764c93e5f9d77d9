// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace korvalin::bench {

struct RunResult {
  double seconds = 0;
  long peakKiB = 0;       // the child's peak resident memory
  bool timedOut = false;  // stopped at the time limit; `seconds` is then the limit
};

// Runs a command (no shell) with stdout sent to /dev/null and waits for it.
// A command that runs past `limit` is stopped. Throws when the command cannot
// start or ends with a status other than 0.
// Its standard output is thrown away, and with `discardErrors` its errors too.
RunResult RunCommand(const std::vector<std::string>& command, std::chrono::seconds limit,
                     bool discardErrors = false);

}  // namespace korvalin::bench
