// SPDX-License-Identifier: MIT
#include <utf8proc.h>

#include <algorithm>

#include "CharacterWidth.h"

namespace korvalin::cli {

int CharacterWidth(char32_t c) {
  const auto codePoint = static_cast<utf8proc_int32_t>(c);
  if (!utf8proc_codepoint_valid(codePoint)) {
    return 1;  // shown as "?"
  }
  // The width is clamped so that it is never below zero, whatever utf8proc returns for control
  // characters.
  return std::max(utf8proc_charwidth(codePoint), 0);
}

}  // namespace korvalin::cli
