// SPDX-License-Identifier: MIT
#include "Sha256.h"

namespace korvalin::cli {

std::string Sha256::HexDigest() {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // Each byte gives two digits, high nibble first, so 0xA5 becomes "a5" and 32 bytes give 64
  // digits.
  for (const unsigned char byte : Finish()) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace korvalin::cli
