/*
 * Checks the exact bytes TerminalProgress writes to a temporary file that takes the terminal's
 * place: each redraw starts with a carriage return, and the last draw ends the line.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TerminalProgress.h"

namespace korvalin::cli {
namespace {

struct CloseFile {
  // Deleter that lets the unique_ptr close the temporary file when the test ends.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Contents(std::FILE* file) {
  // Flushing first makes buffered output reach the file, and rewinding then reads it from the
  // start.
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text.push_back(static_cast<char>(c));
  }
  return text;
}

TEST(TerminalProgressTest, DrawsInPlaceAndEndsTheLineWhenFull) {
  const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
  {
    TerminalProgress progress(terminal.get(), "a.cil");
    progress.SetMaximum(200);
    progress.ShowCount(1);
    progress.SetProgress(100);
    progress.PumpEvents();  // within the redraw interval: not drawn
    progress.FillProgress();
  }
  // The 0% line comes before any progress. The count and full bar appear only after FillProgress,
  // since the 100-of-200 step fell within the redraw interval.
  EXPECT_EQ(Contents(terminal.get()),
            "\ra.cil [                              ]   0%  0 files"
            "\ra.cil [##############################] 100%  1 files\n");
}

TEST(TerminalProgressTest, EndsTheLineWhenARunStopsHalfWay) {
  const std::unique_ptr<std::FILE, CloseFile> terminal(std::tmpfile());
  { TerminalProgress(terminal.get(), "b.cil").SetMaximum(0); }
  EXPECT_EQ(Contents(terminal.get()), "\rb.cil [##############################] 100%  0 files\n");
}

}  // namespace
}  // namespace korvalin::cli
