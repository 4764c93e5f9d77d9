// SPDX-License-Identifier: MIT
#include <utf8proc.h>

#include "FoldCase.h"

namespace korvalin::cli {

char32_t FoldCase(char32_t c) {
  const auto codePoint = static_cast<utf8proc_int32_t>(c);
  if (!utf8proc_codepoint_valid(codePoint)) {
    return c;  // a byte that was not UTF-8 stands for itself
  }
  // Up, then down: "ſ" and "s" meet at "s", as "K" (Kelvin) and "k" do.
  return static_cast<char32_t>(utf8proc_tolower(utf8proc_toupper(codePoint)));
}

}  // namespace korvalin::cli
