// SPDX-License-Identifier: MIT
#include "Printable.h"

#include "Utf8Text.h"

namespace korvalin::cli {
namespace {

bool IsInert(char32_t codePoint) {
  const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
  const bool bidiOverride =
      (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
  // Marks that reorder or break a line without showing: the bidi marks, the
  // line and paragraph separators and the zero-width no-break space.
  const bool invisible = codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
                         codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0xFEFF;
  return !control && !bidiOverride && !invisible;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string printable;
  printable.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Sequence sequence = Utf8SequenceAt(text, at);
    if (sequence.codePoint && IsInert(*sequence.codePoint)) {
      printable.append(text, at, sequence.length);
    } else {
      printable.push_back('?');
    }
    at += sequence.length;
  }
  return printable;
}

}  // namespace korvalin::cli
