// SPDX-License-Identifier: MIT
#include "Printable.h"

#include <cstdint>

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

// The length of the UTF-8 sequence that starts with `lead`, 0 when no
// sequence starts so.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string printable;
  printable.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = SequenceLength(lead);
    bool valid = length > 0 && at + length <= text.size();
    char32_t codePoint = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
    for (std::size_t i = 1; valid && i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      valid = (next & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && codePoint >= smallest[length] && codePoint <= 0x10FFFF &&
            !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
    if (valid && IsInert(codePoint)) {
      printable.append(text, at, length);
      at += length;
    } else {
      printable.push_back('?');
      at += valid ? length : 1;
    }
  }
  return printable;
}

}  // namespace korvalin::cli
