// SPDX-License-Identifier: MIT
#include "Base64.h"

#include <algorithm>
#include <cstdint>

namespace korvalin::cli {

std::string Base64(const std::string& bytes) {
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Four characters per started group of three bytes: 4 bytes reserve 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group = (group << 8) | (i < taken ? static_cast<unsigned char>(bytes[at + i]) : 0U);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // A group of `taken` bytes yields taken + 1 characters, the rest "=": one byte "M" gives
      // "TQ==", two bytes three letters and one "=".
      text.push_back(i <= taken ? kAlphabet[(group >> (18 - 6 * i)) & 0x3F] : '=');
    }
  }
  return text;
}

}  // namespace korvalin::cli
