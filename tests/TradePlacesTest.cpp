// SPDX-License-Identifier: MIT
// Replacing a file of the run's own by trading places with it: whatever sits
// at the name by then, the result is the one a rename would give, or both
// entries stay as they were for the rename to deal with.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "ExtractEmbeddedFiles.h"
#include "Meddler.h"
#include "NativeFile.h"
#include "PackageBuilder.h"
#include "RunInterrupted.h"
#include "TempFolder.h"
#include "TradePlaces.h"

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

// The names of the entries that events of kind `events` (IN_DELETE,
// IN_MOVED_FROM, ...) befell in a folder while it was watched. Trading places
// with a file and removing it shows as a removal; a rename over a file does
// not.
class FolderWatch {
 public:
  FolderWatch(const fs::path& folder, std::uint32_t events)
      : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_TRUE(watch_.IsOpen());
    EXPECT_GE(::inotify_add_watch(static_cast<int>(watch_.Get()), folder.c_str(), events), 0);
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    alignas(inotify_event) char events[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(static_cast<int>(watch_.Get()), events, sizeof events)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        names.emplace_back(event->len > 0 ? event->name : "");
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  NativeFile watch_;
};

struct SwapCase {
  const char* description;
  std::function<void(const Places&)> plant;  // what holds the name "clip.png"
  bool swapped;
  std::set<std::string> entriesAfter;
  std::function<void(const Places&)> verify;  // what must hold afterwards
  // What happens after the run took note of the entry as its own file.
  std::function<void(const Places&)> replace = [](const Places&) {};

  friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.description; }
};

class TradePlacesTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(TradePlacesTest, SwapsOnlyWithAPlainFile) {
  const SwapCase& c = GetParam();
  const TempFolder root;
  const Places places{root / "out", root / "outside"};
  fs::create_directory(places.folder);
  fs::create_directory(places.outside);
  WriteText(places.outside / "theirs.txt", "theirs");
  c.plant(places);
  struct stat planted {};
  static_cast<void>(::lstat((places.folder / "clip.png").c_str(), &planted));
  const FileIdentity own{static_cast<std::uint64_t>(planted.st_dev),
                         static_cast<std::uint64_t>(planted.st_ino)};
  c.replace(places);
  const fs::path whole = places.folder / ".korvalin-7.tmp";
  WriteText(whole, "new");

  const NativeFile folder(::open(places.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder.IsOpen());
  const FolderWatch moves(places.folder, IN_MOVED_FROM);

  EXPECT_EQ(TradePlaces(folder, whole.filename(), "clip.png", own), c.swapped);

  EXPECT_EQ(EntriesIn(places.folder), c.entriesAfter);
  if (c.swapped) {
    EXPECT_EQ(ReadWholeFile(places.folder / "clip.png"), "new");
  } else {
    EXPECT_EQ(ReadWholeFile(whole), "new");
  }
  EXPECT_EQ(ReadWholeFile(places.outside / "theirs.txt"), "theirs");
  if (!c.swapped) {
    // Not even for a moment: a crash then would leave it under the
    // temporary name.
    EXPECT_EQ(std::ranges::count(moves.Names(), "clip.png"), 0) << "what held the name moved";
  }
  c.verify(places);
}

const auto kNothingMore = [](const Places&) {};

INSTANTIATE_TEST_SUITE_P(
    WhatHoldsTheName, TradePlacesTest,
    ::testing::Values(
        SwapCase{"the run's earlier file",
                 [](const Places& p) { WriteText(p.folder / "clip.png", "old"); },
                 true,
                 {"clip.png"},
                 kNothingMore},
        SwapCase{"someone else's file put in its place",
                 [](const Places& p) { WriteText(p.folder / "clip.png", "old"); },
                 false,
                 {".korvalin-7.tmp", "clip.png"},
                 [](const Places& p) { EXPECT_EQ(ReadWholeFile(p.folder / "clip.png"), "theirs"); },
                 [](const Places& p) {
                   fs::copy_file(p.outside / "theirs.txt", p.folder / "theirs.txt");
                   fs::rename(p.folder / "theirs.txt", p.folder / "clip.png");
                 }},
        SwapCase{"an empty file",
                 [](const Places& p) { WriteText(p.folder / "clip.png", ""); },
                 true,
                 {"clip.png"},
                 kNothingMore},
        SwapCase{
            "nothing any more", [](const Places&) {}, false, {".korvalin-7.tmp"}, kNothingMore},
        SwapCase{"a folder put there since",
                 [](const Places& p) {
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
              EXPECT_TRUE(fs::is_fifo(fs::symlink_status(p.folder / "clip.png")));
            }}));

struct RunCase {
  const char* description;
  bool usersFileBefore;  // "clip.png" is the user's when the run starts
  int records;           // of the name "clip.png"
  unsigned threads;
  std::function<void(const fs::path& folder)> meddle;  // after the first file is written
  bool tradesPlaces;  // whether a replacement may trade places with a file and remove it
  std::function<void(const fs::path& folder)> verify = [](const fs::path&) {};

  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.description; }
};

class OwnFileRunTest : public ::testing::TestWithParam<RunCase> {};

// A user's file, there before the run or put there during it, is replaced
// only by a rename, which on ext4 has the new data written out first: after
// a crash the name holds a whole file. Trading places with it and removing
// it would leave the name to a file whose data may never have reached the
// disk.
TEST_P(OwnFileRunTest, UsersFileIsOnlyRenamedOver) {
  const RunCase& c = GetParam();
  const TempFolder root;
  const fs::path out = root / "out";
  const fs::path package = root / "package.cil";
  fs::create_directory(out);
  PackageBuilder builder;
  for (int record = 1; record <= c.records; ++record) {
    builder.Record(u"clip.png", "record " + std::to_string(record));
  }
  builder.WriteTo(package);
  if (c.usersFileBefore) {
    WriteText(out / "clip.png", "the user's");
  }

  const FolderWatch removals(out, IN_DELETE);
  testing::Meddler progress([&] { c.meddle(out); });
  ExtractOptions options;
  options.outputFolder = out;
  options.threads = c.threads;
  EXPECT_EQ(ExtractEmbeddedFiles(package, progress, options), c.records);

  EXPECT_EQ(EntriesIn(out), std::set<std::string>{"clip.png"});
  EXPECT_EQ(ReadWholeFile(out / "clip.png"), "record " + std::to_string(c.records));
  EXPECT_EQ(!removals.Names().empty(), c.tradesPlaces);
  c.verify(out);
}

const auto kNoMeddling = [](const fs::path&) {};

INSTANTIATE_TEST_SUITE_P(
    WhoseFile, OwnFileRunTest,
    ::testing::Values(
        RunCase{"only the run's own files", false, 3, 1, kNoMeddling, true},
        RunCase{"the user's file, one thread", true, 3, 1, kNoMeddling, false},
        RunCase{"the user's file, written in the background", true, 20, 2, kNoMeddling, false},
        RunCase{"the user's file put in place of the run's", false, 3, 1,
                [](const fs::path& folder) {
                  WriteText(folder / "mine.png", "the user's");
                  fs::rename(folder / "mine.png", folder / "clip.png");
                },
                false},
        RunCase{"the user's file put in place of the run's, written in the background", false, 20,
                2,
                [](const fs::path& folder) {
                  WriteText(folder / "mine.png", "the user's");
                  fs::rename(folder / "mine.png", folder / "clip.png");
                },
                false},
        RunCase{"the run's file linked to from elsewhere", false, 3, 1,
                [](const fs::path& folder) {
                  fs::create_hard_link(folder / "clip.png", folder.parent_path() / "kept.png");
                },
                true,
                [](const fs::path& folder) {
                  EXPECT_EQ(ReadWholeFile(folder.parent_path() / "kept.png"), "record 1");
                }}));

struct StopCase {
  unsigned threads;
  int stopAfter;  // records reported

  friend void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.threads << " thread(s), stop after " << c.stopAfter;
  }
};

class OwnFileStopTest : public ::testing::TestWithParam<StopCase> {};

// Stopped in the middle of many records of one name, the run leaves the name
// to the last record it reported, whole, and no temporary file.
TEST_P(OwnFileStopTest, NameHoldsTheLastRecordReported) {
  const StopCase& c = GetParam();
  const TempFolder root;
  const fs::path out = root / "out";
  const fs::path package = root / "package.cil";
  fs::create_directory(out);
  PackageBuilder builder;
  for (int record = 1; record <= 40; ++record) {
    builder.Record(u"clip.png", "record " + std::to_string(record));
  }
  builder.WriteTo(package);

  std::atomic<bool> stop = false;
  int reported = 0;
  testing::RecordingProgress progress;
  ExtractOptions options;
  options.outputFolder = out;
  options.threads = c.threads;
  options.stop = &stop;
  options.onRecord = [&](const EmbeddedRecord&, const RecordOutcome&) {
    if (++reported == c.stopAfter) {
      stop = true;
    }
  };
  // In the background, the records may all be written before the stop is
  // asked for: the reports come a batch at a time.
  try {
    EXPECT_EQ(ExtractEmbeddedFiles(package, progress, options), 40);
    EXPECT_EQ(c.threads, 2u) << "not stopped";
  } catch (const RunInterrupted&) {
  }

  EXPECT_EQ(EntriesIn(out), std::set<std::string>{"clip.png"});
  EXPECT_EQ(ReadWholeFile(out / "clip.png"), "record " + std::to_string(reported));
}

INSTANTIATE_TEST_SUITE_P(StopPoints, OwnFileStopTest,
                         ::testing::Values(StopCase{1, 1}, StopCase{1, 5}, StopCase{2, 1},
                                           StopCase{2, 12}, StopCase{2, 30}));

// Makes every later call of this process that would trade two entries
// fail with `error`, as on a file system, kernel or sandbox without it.
// For good: only in a process of its own.
bool RefuseTradingPlaces(int error) {
  // The low half of the flags argument.
  const auto flagsLow = static_cast<std::uint32_t>(
      offsetof(seccomp_data, args) + 4 * sizeof(std::uint64_t) +
      (std::endian::native == std::endian::big ? sizeof(std::uint32_t) : 0));
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsLow),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, RENAME_EXCHANGE, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

class WithoutTradingPlacesTest : public ::testing::TestWithParam<int> {};

// Where entries cannot trade places, every record of a name is renamed over
// the one before, and the run ends as it would anywhere else: the last one
// holds the name, and no temporary file stays.
TEST_P(WithoutTradingPlacesTest, LastRecordOfANameWins) {
  const TempFolder root;
  const fs::path out = root / "out";
  const fs::path package = root / "package.cil";
  fs::create_directory(out);
  constexpr int kRecords = 20;  // some written in the background
  PackageBuilder builder;
  for (int record = 1; record <= kRecords; ++record) {
    builder.Record(u"clip.png", "record " + std::to_string(record));
  }
  builder.WriteTo(package);

  EXPECT_EXIT(
      {
        if (!RefuseTradingPlaces(GetParam())) {
          std::fputs("cannot refuse the call here", stderr);
          std::_Exit(2);
        }
        testing::RecordingProgress progress;
        ExtractOptions options;
        options.outputFolder = out;
        options.threads = 2;
        const bool asExpected =
            ExtractEmbeddedFiles(package, progress, options) == kRecords &&
            EntriesIn(out) == std::set<std::string>{"clip.png"} &&
            ReadWholeFile(out / "clip.png") == "record " + std::to_string(kRecords);
        std::_Exit(asExpected ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, WithoutTradingPlacesTest,
                         ::testing::Values(EINVAL,   // the file system
                                           ENOSYS,   // the kernel
                                           EPERM));  // a sandbox

}  // namespace
}  // namespace korvalin
