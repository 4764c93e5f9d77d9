// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvalin::cli {

// The text as it may go to a terminal: control characters (C0, DEL and C1),
// bidirectional overrides and bytes that are not UTF-8 become "?", so that a
// name from a package can neither drive the terminal nor disguise itself.
std::string Printable(const std::string& text);

}  // namespace korvalin::cli
