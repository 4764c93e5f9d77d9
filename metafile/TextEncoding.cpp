// SPDX-License-Identifier: MIT
#include "TextEncoding.h"

namespace korvalin::metafile {

namespace {

// 0x80..0x9F of Windows-1252; 0 where the code page leaves a hole.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Follows XML 1.0's set of characters. Tab, line feed and carriage return are the only controls
// below 0x20 it keeps. Surrogates, U+FFFE, U+FFFF and anything past U+10FFFF are refused.
bool AllowedInXml(char32_t c) {
  if (c < 0x20) {
    return c == 0x09 || c == 0x0A || c == 0x0D;
  }
  if (c >= 0xD800 && c <= 0xDFFF) {
    return false;
  }
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Encodes one code point as one to four UTF-8 bytes, chosen by range. A character refused by
// AllowedInXml is dropped silently, so the output can hold fewer characters than the input.
void AppendUtf8(std::string& out, char32_t c) {
  if (!AllowedInXml(c)) {
    return;
  }
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf8FromWindows1252(std::span<const unsigned char> bytes) {
  std::string out;
  for (const unsigned char byte : bytes) {
    // Bytes 0x80 to 0x9F go through the table, and its holes give 0 and are dropped. Every other
    // byte is taken as the code point of the same value.
    if (byte >= 0x80 && byte < 0xA0) {
      if (const char16_t c = kHighControls[byte - 0x80]; c != 0) {
        AppendUtf8(out, c);
      }
    } else {
      AppendUtf8(out, byte);
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::span<const std::uint16_t> units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    // A high surrogate followed by a low one makes one code point: 0xD83D then 0xDE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Both units are consumed.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00u));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

// All five characters are escaped, so the result fits element text and attribute values in either
// quote. UTF-8 lead and trail bytes are never ASCII, so multi-byte sequences pass through
// unchanged.
std::string EscapeXml(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace korvalin::metafile
