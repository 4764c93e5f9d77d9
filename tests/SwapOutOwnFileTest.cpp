// SPDX-License-Identifier: MIT
// Replacing a file of the run's own by trading places with it: whatever sits
// at the name by then, the result is the one a rename would give, or both
// entries stay as they were for the rename to deal with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <span>
#include <string>

#include "SwapOutOwnFile.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::EntriesIn;
using testing::ReadWholeFile;
using testing::TempFolder;

void WriteText(const fs::path& path, const std::string& text) {
  testing::WriteWholeFile(
      path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

struct Places {
  fs::path folder;   // where the run writes
  fs::path outside;  // a folder of someone else's
};

struct SwapCase {
  const char* description;
  std::function<void(const Places&)> plant;  // what holds the name "clip.png"
  bool swapped;
  std::set<std::string> entriesAfter;
  std::function<void(const Places&)> verify;  // what must hold afterwards

  friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.description; }
};

class SwapOutOwnFileTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapOutOwnFileTest, SwapsOnlyWithAPlainFile) {
  const SwapCase& c = GetParam();
  const TempFolder root;
  const Places places{root / "out", root / "outside"};
  fs::create_directory(places.folder);
  fs::create_directory(places.outside);
  WriteText(places.outside / "theirs.txt", "theirs");
  c.plant(places);
  // The new data sits under a temporary name in the run's folder, and only its file name is passed
  // on, so the swap looks it up relative to the folder descriptor opened next.
  const fs::path whole = places.folder / ".korvalin-7.tmp";
  WriteText(whole, "new");

  // O_DIRECTORY makes the open fail unless the path is a folder; SwapOutOwnFile works through this
  // descriptor rather than through full paths.
  const NativeFile folder(::open(places.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.IsOpen());

  EXPECT_EQ(SwapOutOwnFile(folder, whole.filename(), "clip.png"), c.swapped);

  // When the swap happens the temporary name is gone and "clip.png" holds "new". When it does not,
  // the temporary file still holds "new" for a later rename to deal with.
  EXPECT_EQ(EntriesIn(places.folder), c.entriesAfter);
  if (c.swapped) {
    EXPECT_EQ(ReadWholeFile(places.folder / "clip.png"), "new");
  } else {
    EXPECT_EQ(ReadWholeFile(whole), "new");
  }
  // The outside file must come through unchanged in every case, including the one where "clip.png"
  // is a link to it.
  EXPECT_EQ(ReadWholeFile(places.outside / "theirs.txt"), "theirs");
  c.verify(places);
}

// Used by cases where the folder's entries and contents already say all there is to check.
const auto kNothingMore = [](const Places&) {};

// Only the two plain files, the earlier one and an empty one, are swapped. A missing name, a
// folder, a link and a FIFO all leave both entries in place.
INSTANTIATE_TEST_SUITE_P(
    WhatHoldsTheName, SwapOutOwnFileTest,
    ::testing::Values(
        SwapCase{"the run's earlier file",
                 [](const Places& p) { WriteText(p.folder / "clip.png", "old"); },
                 true,
                 {"clip.png"},
                 kNothingMore},
        SwapCase{"an empty file",
                 [](const Places& p) { WriteText(p.folder / "clip.png", ""); },
                 true,
                 {"clip.png"},
                 kNothingMore},
        SwapCase{
            "nothing any more", [](const Places&) {}, false, {".korvalin-7.tmp"}, kNothingMore},
        SwapCase{"a folder put there since",
                 [](const Places& p) {
                   // The folder is given a file of its own, so that the check afterwards can show
                   // its contents survive untouched.
                   fs::create_directory(p.folder / "clip.png");
                   WriteText(p.folder / "clip.png" / "keep.txt", "keep");
                 },
                 false,
                 {".korvalin-7.tmp", "clip.png"},
                 [](const Places& p) {
                   EXPECT_EQ(ReadWholeFile(p.folder / "clip.png" / "keep.txt"), "keep");
                 }},
        SwapCase{"a link to someone else's file",
                 [](const Places& p) {
                   // The link points outside the run's folder. Afterwards the link itself must
                   // still be there, aiming at the same target.
                   fs::create_symlink(p.outside / "theirs.txt", p.folder / "clip.png");
                 },
                 false,
                 {".korvalin-7.tmp", "clip.png"},
                 [](const Places& p) {
                   EXPECT_EQ(fs::read_symlink(p.folder / "clip.png"), p.outside / "theirs.txt");
                 }},
        SwapCase{
            "a FIFO",
            [](const Places& p) { ASSERT_EQ(::mkfifo((p.folder / "clip.png").c_str(), 0600), 0); },
            false,
            {".korvalin-7.tmp", "clip.png"},
            [](const Places& p) {
              // symlink_status inspects the entry itself without following it, so this checks that
              // a FIFO still holds the name.
              EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p.folder / "clip.png")));
            }}));

}  // namespace
}  // namespace korvalin
