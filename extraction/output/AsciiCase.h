// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvalin {

// Letters A-Z in lower case; every other byte, UTF-8 included, as it is.
constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    c = LowerAscii(c);
  }
  return lower;
}

}  // namespace korvalin
