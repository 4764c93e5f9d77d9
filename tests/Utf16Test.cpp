// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "ReferenceModel.h"
#include "Utf16.h"

namespace korvalin {
namespace {

// One conversion case: the UTF-16 units given and the exact UTF-8 bytes expected.
struct Utf16Case {
  const char* description;
  std::u16string units;
  std::string utf8;

  friend void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.description; }
};

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf16Case> {};

// The engine's conversion and the reference model's own must both get it right.
TEST_P(Utf16ToUtf8Test, Converts) {
  // Both conversions must agree byte for byte with the expected string.
  EXPECT_EQ(Utf16ToUtf8(GetParam().units), GetParam().utf8) << GetParam().description;
  EXPECT_EQ(testing::ModelUtf8(GetParam().units), GetParam().utf8) << GetParam().description;
}

// Each unpaired surrogate becomes U+FFFD (EF BF BD). With "a", lone high, "b", the "b" survives,
// so the unit after a lone high is not consumed. A low surrogate before a high gives two
// replacements, because neither forms a pair. U+FFFF marks the top of three bytes, and U+10FFFF
// the top of four.
INSTANTIATE_TEST_SUITE_P(
    Names, Utf16ToUtf8Test,
    ::testing::Values(
        Utf16Case{"empty", u"", ""}, Utf16Case{"ascii", u"clip01.wmf", "clip01.wmf"},
        Utf16Case{"two-byte", u"kopi\u00ed", "kopi\xC3\xAD"},
        Utf16Case{"three-byte", u"\u20AC\uFFFF", "\xE2\x82\xAC\xEF\xBF\xBF"},
        Utf16Case{"surrogate pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
        Utf16Case{"highest code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        Utf16Case{"lone high surrogate", std::u16string{u'a', char16_t{0xD800}, u'b'},
                  "a\xEF\xBF\xBD"
                  "b"},
        Utf16Case{"lone low surrogate", std::u16string{char16_t{0xDC00}}, "\xEF\xBF\xBD"},
        Utf16Case{"high surrogate at the end", std::u16string{u'x', char16_t{0xDBFF}},
                  "x\xEF\xBF\xBD"},
        Utf16Case{"pair in the wrong order", std::u16string{char16_t{0xDC00}, char16_t{0xD800}},
                  "\xEF\xBF\xBD\xEF\xBF\xBD"}));

}  // namespace
}  // namespace korvalin
