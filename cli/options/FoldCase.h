// SPDX-License-Identifier: MIT
#pragma once

namespace korvalin::cli {

// The code point that stands for `c` and every other case of it ("é" for
// "É" and "é"), by Unicode's simple case mapping. One version per system.
char32_t FoldCase(char32_t c);

}  // namespace korvalin::cli
