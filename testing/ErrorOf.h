// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "ExtractError.h"

namespace korvalin::testing {

// The message of the ExtractError that `action` throws, or "(no error)".
template <typename Action>
std::string ErrorOf(Action&& action) {
  try {
    action();
  } catch (const ExtractError& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace korvalin::testing
