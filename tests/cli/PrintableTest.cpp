// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "Printable.h"

namespace korvalin::cli {
namespace {

// Texts that reach a terminal from the command line need not be UTF-8: a
// lone byte 0x9B is a C1 control to a terminal that reads 8-bit bytes.
TEST(PrintableTest, KeepsTextAndReplacesWhatCouldDriveATerminal) {
  const struct {
    std::string text;
    std::string printable;
  } cases[] = {
      {"plain name.wmf", "plain name.wmf"},
      {"caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80"},
      {"\x1b]0;title\x07", "?]0;title?"},
      {"del\x7f", "del?"},
      {"c1 \xc2\x85 \xc2\x9f", "c1 ? ?"},
      {"\xc2\xa0 kept", "\xc2\xa0 kept"},  // U+00A0 is past the C1 block
      {"\xe2\x80\xaa\xe2\x80\xae\xe2\x81\xa6\xe2\x81\xa9", "????"},
      // Bidi marks, the line and paragraph separators and U+FEFF reorder or
      // break the line without showing.
      {"\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "???"},
      {"\xe2\x80\xa8\xe2\x80\xa9\xef\xbb\xbf", "???"},
      {"\xe2\x80\x8b zero width space kept", "\xe2\x80\x8b zero width space kept"},
      {"raw \x9b"
       "2J",
       "raw ?2J"},
      {"overlong \xc0\x9b", "overlong ??"},
      {"surrogate \xed\xa0\x80", "surrogate ???"},
      {"cut \xe2\x80", "cut ??"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printable(c.text), c.printable) << c.text;
  }
}

}  // namespace
}  // namespace korvalin::cli
