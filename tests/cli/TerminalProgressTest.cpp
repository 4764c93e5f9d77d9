// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "TerminalProgress.h"

namespace korvalin::cli {
namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text.push_back(static_cast<char>(c));
  }
  std::fseek(file, 0, SEEK_END);  // ready for more writing
  return text;
}

// The lines as the terminal shows them: each "\r" starts one again, and
// terminal sequences take no room.
std::vector<std::string> Drawn(const std::string& output) {
  const std::string plain = std::regex_replace(output, std::regex("\x1b\\[[0-9]*[AJ]"), "");
  std::vector<std::string> lines;
  std::string line;
  for (const char c : plain) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TerminalProgress::Columns Fixed(int columns) {
  return [columns] { return std::optional<int>(columns); };
}

TEST(TerminalProgressTest, DrawsInPlaceAndEndsTheLineWhenFull) {
  const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
  {
    TerminalProgress progress(terminal.get(), "a.cil", Fixed(80));
    progress.SetMaximum(200);
    progress.ShowCount(1);
    progress.SetProgress(100);
    progress.PumpEvents();  // within the redraw interval: not drawn
    progress.FillProgress();
  }
  EXPECT_EQ(Contents(terminal.get()),
            "\ra.cil [                              ]   0%  0 files"
            "\ra.cil [##############################] 100%  1 files\x1b[J\n");
}

TEST(TerminalProgressTest, EndsTheLineWhenARunStopsHalfWay) {
  const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
  { TerminalProgress(terminal.get(), "b.cil", Fixed(80)).SetMaximum(0); }
  EXPECT_EQ(Contents(terminal.get()), "\rb.cil [##############################] 100%  0 files\n");
}

// A line as wide as the terminal wraps; the bar and then the label give way.
TEST(TerminalProgressTest, FitsTheTerminalWidth) {
  const std::string label = "some/rather/long/folder/name/of/packages/clip-art.cil";
  for (const int columns : {200, 80, 60, 40, 24, 12, 4, 1}) {
    const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
    {
      TerminalProgress progress(terminal.get(), label, Fixed(columns));
      progress.SetMaximum(10);
      progress.ShowCount(12345);
      progress.FillProgress();
    }
    const auto lines = Drawn(Contents(terminal.get()));
    for (const std::string& line : lines) {
      EXPECT_LT(static_cast<int>(line.size()), columns) << columns << ": " << line;
    }
    if (columns >= 60) {
      EXPECT_NE(lines.back().find("clip-art.cil ["), std::string::npos) << lines.back();
      EXPECT_NE(lines.back().find("100%  12345 files"), std::string::npos) << lines.back();
    }
  }
}

TEST(TerminalProgressTest, WideCharactersTakeTwoColumns) {
  EXPECT_EQ(DisplayWidth("abc"), 3);
  EXPECT_EQ(DisplayWidth("caf\xc3\xa9"), 4);
  EXPECT_EQ(DisplayWidth("\xe7\xb4\xa0\xe6\x9d\x90.cil"), 8);  // two CJK ideographs
#ifndef _WIN32
  // Unicode's own widths: a combining accent takes no column, a newer emoji two.
  EXPECT_EQ(DisplayWidth("cafe\xcc\x81"), 4);
  EXPECT_EQ(DisplayWidth("\xf0\x9f\xa9\xb0"), 2);
#endif
  const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
  {
    std::string label;
    for (int i = 0; i < 30; ++i) label += "\xe7\xb4\xa0";
    TerminalProgress progress(terminal.get(), label + ".cil", Fixed(50));
    progress.SetMaximum(0);
  }
  for (const std::string& line : Drawn(Contents(terminal.get()))) {
    EXPECT_LT(DisplayWidth(line), 50) << line;
  }
}

TEST(TerminalProgressTest, RedrawsAtOnceWhenTheTerminalNarrows) {
  const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
  int columns = 100;
  TerminalProgress progress(terminal.get(), std::string(60, 'n') + ".cil",
                            [&columns] { return std::optional<int>(columns); });
  progress.SetMaximum(10);
  const std::string before = Contents(terminal.get());
  columns = 40;
  progress.PumpEvents();  // within the redraw interval, but the width changed
  const std::string after = Contents(terminal.get()).substr(before.size());
  // The old line of 99 characters now covers three rows: up two, and clear.
  EXPECT_EQ(after.substr(0, 5), "\x1b[2A\r");
  EXPECT_EQ(after.substr(after.size() - 3), "\x1b[J");
  EXPECT_LT(Drawn(after).back().size(), 40u);
}

// TERM=dumb: whole lines, a few of them, and nothing that moves the cursor.
TEST(TerminalProgressTest, PlainLinesOnATerminalThatCannotMoveItsCursor) {
  const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
  {
    TerminalProgress progress(terminal.get(), "a.cil", Fixed(80),
                              TerminalProgress::Style::plainLines);
    progress.SetMaximum(1000);
    for (int position = 1; position <= 1000; ++position) {
      progress.SetProgress(position);
      progress.PumpEvents();
    }
    progress.ShowCount(3);
    progress.FillProgress();
  }
  const std::string output = Contents(terminal.get());
  EXPECT_EQ(output.find_first_of("\r\x1b"), std::string::npos) << output;
  const auto lines = Drawn(output);
  ASSERT_EQ(lines.size(), 12u) << output;  // 0%, each tenth, and the count at the end
  EXPECT_EQ(lines.front(), "a.cil [                              ]   0%  0 files");
  EXPECT_EQ(lines.back(), "a.cil [##############################] 100%  3 files");
  EXPECT_EQ(output.back(), '\n');
}

}  // namespace
}  // namespace korvalin::cli
