// SPDX-License-Identifier: MIT
#include <windows.h>

#include "FoldCase.h"

namespace korvalin::cli {

// The system's invariant case mapping, which covers the Basic Multilingual
// Plane; letters beyond it (a few old scripts) stand for themselves.
char32_t FoldCase(char32_t c) {
  if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return c;
  }
  const auto unit = static_cast<wchar_t>(c);
  wchar_t upper = unit;
  wchar_t lower = unit;
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, &unit, 1, &upper, 1, nullptr, nullptr,
                      0) != 1 ||
      ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &upper, 1, &lower, 1, nullptr,
                      nullptr, 0) != 1) {
    return c;
  }
  return static_cast<char32_t>(lower);
}

}  // namespace korvalin::cli
