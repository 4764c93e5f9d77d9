// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "WindowTexts.h"

namespace {

using korvalin::ui::ErrorBoxText;
using korvalin::ui::ResultBoxText;

struct ErrorTextCase {
  std::string message;
  std::string shown;

  friend void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << c.message; }
};

class ErrorBoxTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

// A full stop is added only when the last byte sorts after '.'. Space (0x20), '-' (0x2D) and '.'
// itself get none. '7' (0x37) gets one. The UTF-8 byte 0xAD ending "í" counts as sorting after. An
// empty message stays empty.
TEST_P(ErrorBoxTextTest, AppendsAFullStopAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ErrorBoxTextTest,
    ::testing::Values(ErrorTextCase{"Stream read error", "Stream read error."},
                      ErrorTextCase{"Cannot open file /tmp/a.cil", "Cannot open file /tmp/a.cil."},
                      ErrorTextCase{"Cannot create file ", "Cannot create file "},
                      ErrorTextCase{"Cannot create file ..", "Cannot create file .."},
                      ErrorTextCase{"Cannot create file a-", "Cannot create file a-"},
                      ErrorTextCase{"Cannot create file a.", "Cannot create file a."},
                      ErrorTextCase{"Cannot create file 7", "Cannot create file 7."},
                      ErrorTextCase{"Cannot create file kopí", "Cannot create file kopí."},
                      ErrorTextCase{"", ""}));

// The word stays "files" even for a count of 1. The largest int32 is printed in full, without
// grouping or overflow.
TEST(ResultBoxTextTest, SaysFilesForEveryCount) {
  for (const auto& [count, text] : std::initializer_list<std::pair<std::int32_t, std::string>>{
           {0, "Done. 0 files."}, {1, "Done. 1 files."}, {2147483647, "Done. 2147483647 files."}}) {
    EXPECT_EQ(ResultBoxText(count), text);
  }
}

}  // namespace
