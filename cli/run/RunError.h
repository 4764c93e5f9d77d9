// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace korvalin::cli {

// A package's run failed for a reason of the command line's own, around the
// engine's: its text is the message to show.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace korvalin::cli
