// SPDX-License-Identifier: MIT
#include "Utf8Text.h"

namespace korvalin::cli {
namespace {

// The length of the UTF-8 sequence that starts with `lead`, 0 when no
// sequence starts so.
std::size_t SequenceLength(unsigned char lead) {
  // Bytes 0xC0 and 0xC1 fall through to 0 because they could only start overlong two-byte forms of
  // U+0000..U+007F; so do the continuation bytes 0x80..0xBF and the bytes 0xF5..0xFF.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

Utf8Sequence Utf8SequenceAt(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = SequenceLength(lead);
  // Callers pass at < text.size(); a sequence cut short by the end of the text is invalid, so the
  // loop never reads past the string.
  bool valid = length > 0 && at + length <= text.size();
  // The mask keeps the lead byte's payload bits: 0x7F >> 2 = 0x1F for two bytes, 0x0F for three,
  // 0x07 for four.
  char32_t codePoint = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
  for (std::size_t i = 1; valid && i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    valid = (next & 0xC0) == 0x80;
    // Each continuation byte adds six bits; E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // smallest[length] is the least code point that needs that many bytes, so overlong forms fail
  // here: E0 80 80 decodes to 0, below 0x800.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  valid = valid && codePoint >= smallest[length] && codePoint <= 0x10FFFF &&
          !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
  if (!valid) {
    // A length of 1 makes callers step past just the bad byte and try again at the next one.
    return {std::nullopt, 1};
  }
  return {codePoint, length};
}

bool IsUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = Utf8SequenceAt(text, at);
    if (!sequence.codePoint) {
      return false;
    }
    at += sequence.length;
  }
  return true;
}

std::u32string CodePointsOf(const std::string& text) {
  std::u32string codePoints;
  codePoints.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Sequence sequence = Utf8SequenceAt(text, at);
    codePoints.push_back(sequence.codePoint.value_or(
        0xDC00 + static_cast<char32_t>(static_cast<unsigned char>(text[at]))));
    at += sequence.length;
  }
  return codePoints;
}

}  // namespace korvalin::cli
