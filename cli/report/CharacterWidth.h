// SPDX-License-Identifier: MIT
#pragma once

namespace korvalin::cli {

// The columns a code point takes on a terminal: two for the wide scripts
// and symbols of East Asia and for emoji, none for combining marks, one for
// the rest. One version per system.
int CharacterWidth(char32_t c);

}  // namespace korvalin::cli
