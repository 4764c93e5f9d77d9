// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "GalleryPage.h"

namespace korvalin::cli {
namespace {

// Each case pairs one raw name with its expected HTML-escaped text and its expected
// percent-encoded path segment.
struct TextCase {
  std::string text;
  std::string escaped;
  std::string encoded;
};

class GalleryTextTest : public ::testing::TestWithParam<TextCase> {};

// The same input goes through both functions, so one case checks the escaping for page text and
// the encoding for a link independently.
TEST_P(GalleryTextTest, EscapesForHtmlAndEncodesForALink) {
  EXPECT_EQ(HtmlEscaped(GetParam().text), GetParam().escaped);
  EXPECT_EQ(PercentEncodedSegment(GetParam().text), GetParam().encoded);
}

// UTF-8 bytes are encoded one by one (é becomes %C3%A9) yet left untouched by HTML escaping, while
// ~, _ and - pass through unencoded.
INSTANTIATE_TEST_SUITE_P(
    Names, GalleryTextTest,
    ::testing::Values(TextCase{"star.wmf", "star.wmf", "star.wmf"},
                      TextCase{"<b>&\"'.wmf", "&lt;b&gt;&amp;&quot;&#39;.wmf",
                               "%3Cb%3E%26%22%27.wmf"},
                      TextCase{"star (1).wmf", "star (1).wmf", "star%20%281%29.wmf"},
                      TextCase{"\xC3\xA9.png", "\xC3\xA9.png", "%C3%A9.png"},
                      TextCase{"a#b?.png", "a#b?.png", "a%23b%3F.png"},
                      // A colon would make the link read as a scheme; a slash,
                      // a segment more; a percent sign, an escape.
                      TextCase{"c:x/y%41~_-", "c:x/y%41~_-", "c%3Ax%2Fy%2541~_-"}));

TEST(GalleryPageTest, TitleAndNamesAreEscapedEverywhere) {
  // The second entry's last value, "\"q\".svg", reappears below as the image source,
  // percent-encoded after "./".
  const std::string page =
      GalleryPage("<i>&.cil", {{"<x>.png", "<x>.png", 3, "png", std::nullopt},
                               {"\"q\".wmf", "\"q\".wmf", 4, "wmf", "\"q\".svg"}});
  // No raw "<i>", "<x>" or "\"q\"" anywhere proves every copy of the title and names was escaped,
  // not only the checked spots.
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_EQ(page.find("<x>"), std::string::npos);
  EXPECT_EQ(page.find("\"q\""), std::string::npos);
  // On failure the whole page is printed to show where the text landed.
  EXPECT_NE(page.find("<title>&lt;i&gt;&amp;.cil</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("alt=\"&quot;q&quot;.wmf\""), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"./%22q%22.svg\""), std::string::npos) << page;
}

}  // namespace
}  // namespace korvalin::cli
