// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>

namespace korvalin {

// A run stopped because it was asked to (ExtractOptions::stop), not because
// anything failed. The file it was writing is gone; the files it finished
// stay.
class RunInterrupted : public std::runtime_error {
 public:
  RunInterrupted() : std::runtime_error("Interrupted") {}
};

}  // namespace korvalin
