// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace korvalin::cli {

// The code point that starts at text[at] and how many bytes it takes; no
// code point, and a length of one, where the bytes there are not UTF-8
// (overlong forms, surrogates and values past U+10FFFF are not).
struct Utf8Sequence {
  std::optional<char32_t> codePoint;
  std::size_t length;
};
Utf8Sequence Utf8SequenceAt(const std::string& text, std::size_t at);

// Whether the bytes are UTF-8 throughout.
bool IsUtf8(const std::string& text);

// The text's code points; a byte that is not UTF-8 becomes U+DC80..U+DCFF
// (a lone surrogate, which no UTF-8 text holds), so that it still matches
// itself and nothing else.
std::u32string CodePointsOf(const std::string& text);

}  // namespace korvalin::cli
