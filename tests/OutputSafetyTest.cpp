// SPDX-License-Identifier: MIT
// Attacks through what already sits in the output folder: links, FIFOs and
// modes, which are POSIX matters.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "Meddler.h"
#include "PackageBuilder.h"
#include "RecordingProgress.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::EntriesIn;
using testing::ErrorOf;
using testing::FilesIn;
using testing::ReadWholeFile;
using testing::TempFolder;

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

struct Places {
  fs::path out;      // the output folder
  fs::path outside;  // a folder the run must never write to
  fs::path package;
};

struct EntryAttack {
  const char* description;
  std::u16string recordName;
  std::function<void(const Places&)> plant;   // what sits in the folder before the run
  std::string expectedError;                  // "(no error)" when the record is written
  std::function<void(const Places&)> verify;  // what must hold afterwards

  friend void PrintTo(const EntryAttack& c, std::ostream* os) { *os << c.description; }
};

class EntryAttackTest : public ::testing::TestWithParam<EntryAttack> {};

// Whatever entry holds the name, the record is written as a new file of the
// run's own, or the run fails; nothing outside the folder changes, and no
// temporary file stays.
TEST_P(EntryAttackTest, NeverWritesThroughAnExistingEntry) {
  const EntryAttack& c = GetParam();
  const TempFolder root;
  const Places places{root / "out", root / "outside", root / "out" / "package.cil"};
  fs::create_directory(places.out);
  fs::create_directory(places.outside);
  PackageBuilder().Record(c.recordName, "new").WriteTo(places.package);
  const std::string package = ReadWholeFile(places.package);
  std::ofstream(places.outside / "victim.txt") << "outside";
  c.plant(places);
  const std::set<std::string> before = EntriesIn(places.out);

  testing::RecordingProgress progress;
  ExtractOptions options;
  options.outputFolder = places.out;
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(places.package, progress, options); }),
            c.expectedError);

  EXPECT_EQ(ReadWholeFile(places.package), package);
  EXPECT_EQ(FilesIn(places.outside),
            (std::map<std::string, std::string>{{"victim.txt", "outside"}}));
  std::set<std::string> after = EntriesIn(places.out);
  EXPECT_EQ(after, before);  // the name was there already; nothing else came
  if (c.expectedError == "(no error)") {
    const fs::path written = places.out / "victim.txt";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(written)));
    EXPECT_EQ(ReadWholeFile(written), "new");
    struct stat status {};
    ASSERT_EQ(::stat(written.c_str(), &status), 0);
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~CurrentUmask());
  }
  c.verify(places);
}

const std::function<void(const Places&)> kNothingMore = [](const Places&) {};

INSTANTIATE_TEST_SUITE_P(
    Attacks, EntryAttackTest,
    ::testing::Values(
        EntryAttack{"symlink to a file outside", u"victim.txt",
                    [](const Places& p) {
                      fs::create_symlink(p.outside / "victim.txt", p.out / "victim.txt");
                    },
                    "(no error)", kNothingMore},
        EntryAttack{"dangling symlink to a new file outside", u"victim.txt",
                    [](const Places& p) {
                      fs::create_symlink(p.outside / "created.txt", p.out / "victim.txt");
                    },
                    "(no error)",
                    [](const Places& p) { EXPECT_FALSE(fs::exists(p.outside / "created.txt")); }},
        EntryAttack{"hard link to a file outside", u"victim.txt",
                    [](const Places& p) {
                      fs::create_hard_link(p.outside / "victim.txt", p.out / "victim.txt");
                    },
                    "(no error)", kNothingMore},
        EntryAttack{"setuid executable", u"victim.txt",
                    [](const Places& p) {
                      std::ofstream(p.out / "victim.txt") << "#!/bin/sh\n";
                      ASSERT_EQ(::chmod((p.out / "victim.txt").c_str(), 04755), 0);
                    },
                    "(no error)", kNothingMore},
        EntryAttack{
            "FIFO", u"victim.txt",
            [](const Places& p) { ASSERT_EQ(::mkfifo((p.out / "victim.txt").c_str(), 0644), 0); },
            "(no error)", kNothingMore},
        EntryAttack{"folder", u"victim.txt",
                    [](const Places& p) {
                      fs::create_directory(p.out / "victim.txt");
                      std::ofstream(p.out / "victim.txt" / "inside") << "kept";
                    },
                    "Cannot create file victim.txt",
                    [](const Places& p) {
                      EXPECT_EQ(ReadWholeFile(p.out / "victim.txt" / "inside"), "kept");
                    }},
        EntryAttack{"the package under its own name", u"package.cil", [](const Places&) {},
                    "Cannot create file package.cil", kNothingMore},
        EntryAttack{"symlink to the package", u"victim.txt",
                    [](const Places& p) { fs::create_symlink(p.package, p.out / "victim.txt"); },
                    "Cannot create file victim.txt",
                    [](const Places& p) { EXPECT_TRUE(fs::is_symlink(p.out / "victim.txt")); }},
        EntryAttack{"hard link to the package", u"victim.txt",
                    [](const Places& p) { fs::create_hard_link(p.package, p.out / "victim.txt"); },
                    "Cannot create file victim.txt", kNothingMore}));

// The tests below stay off Windows for reasons of the test bed: wine cannot
// rename over a file that another process still writes (the later run then
// fails with "Cannot create file", leaving the first run's whole file), and it
// looks names up by reading the folder, which makes creating thousands of
// files slow whatever the engine does.

// Two runs write one name at once, one large and one small: each leaves a
// whole file, so the name ends up holding one of them, never a mixture.
TEST(ConcurrentRunTest, TwoRunsIntoOneFolderLeaveAWholeFile) {
  const TempFolder packages;
  const TempFolder out;
  const std::string large(4 << 20, 'L');
  const std::string small(64 << 10, 's');
  PackageBuilder().Record(u"same.bin", large).WriteTo(packages / "large.cil");
  PackageBuilder().Record(u"same.bin", small).WriteTo(packages / "small.cil");
  for (int round = 0; round < 20; ++round) {
    std::string errors[2];
    const auto run = [&](const char* package, std::string& error) {
      SilentProgress progress;
      ExtractOptions options;
      options.outputFolder = out.Path();
      error = ErrorOf([&] { ExtractEmbeddedFiles(packages / package, progress, options); });
    };
    std::thread first(run, "large.cil", std::ref(errors[0]));
    std::thread second(run, "small.cil", std::ref(errors[1]));
    first.join();
    second.join();
    ASSERT_EQ(errors[0], "(no error)") << "round " << round;
    ASSERT_EQ(errors[1], "(no error)") << "round " << round;
    const std::string result = ReadWholeFile(out / "same.bin");
    ASSERT_TRUE(result == large || result == small) << "round " << round << ": " << result.size();
    ASSERT_EQ(EntriesIn(out.Path()), std::set<std::string>{"same.bin"}) << "round " << round;
  }
}

// A generous bound that only a return of the old quadratic cost (a minute
// and a half) would break.
constexpr auto kGenerous = std::chrono::seconds(15);

// 16,000 records of one name, each kept as "name (n)".
TEST(HostilePackageTest, RenamingManyRecordsOfOneNameIsLinear) {
  const TempFolder packages;
  const TempFolder out;
  constexpr int kRecords = 16000;
  PackageBuilder package;
  for (int i = 0; i < kRecords; ++i) {
    package.Record(u"clip.wmf", "c");
  }
  package.WriteTo(packages / "same.cil");
  const auto start = std::chrono::steady_clock::now();
  SilentProgress progress;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.onConflict = OnConflict::rename;
  EXPECT_EQ(ExtractEmbeddedFiles(packages / "same.cil", progress, options), kRecords);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
  EXPECT_TRUE(fs::exists(out / "clip.wmf"));
  EXPECT_TRUE(fs::exists(out / ("clip (" + std::to_string(kRecords - 1) + ").wmf")));
  EXPECT_EQ(EntriesIn(out.Path()).size(), static_cast<std::size_t>(kRecords));
}

struct FolderSwap {
  const char* description;
  // Puts something at the folder's old path once it has moved away.
  std::function<void(const fs::path& oldPath, const fs::path& outside)> takeItsPlace;

  friend void PrintTo(const FolderSwap& c, std::ostream* os) { *os << c.description; }
};

class FolderSwapTest : public ::testing::TestWithParam<std::tuple<FolderSwap, unsigned>> {};

// The output folder is moved away after the first file, and its path made
// to lead elsewhere: the run goes on writing into the folder it started in,
// never through the new path.
TEST_P(FolderSwapTest, LaterFilesFollowTheFolderNotItsPath) {
  const auto& [swap, threads] = GetParam();
  const TempFolder root;
  const fs::path out = root / "out";
  const fs::path moved = root / "moved";
  const fs::path outside = root / "outside";
  fs::create_directory(out);
  fs::create_directory(outside);
  std::ofstream(out / "clip3.png") << "the user's";
  // Names repeat, so that later records replace the user's file and the
  // run's own files too.
  PackageBuilder package;
  std::map<std::string, std::string> expected;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "clip" + std::to_string(i % 12) + ".png";
    const std::string data = "record " + std::to_string(i);
    package.Record(std::u16string(name.begin(), name.end()), data);
    expected[name] = data;
  }
  package.WriteTo(root / "package.cil");

  testing::Meddler progress([&] {
    fs::rename(out, moved);
    swap.takeItsPlace(out, outside);
  });
  ExtractOptions options;
  options.outputFolder = out;
  options.threads = threads;
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(root / "package.cil", progress, options); }),
            "(no error)");

  EXPECT_EQ(FilesIn(moved), expected);
  EXPECT_EQ(EntriesIn(moved).size(), expected.size());  // no temporary file left
  EXPECT_TRUE(EntriesIn(outside).empty());
  if (fs::is_directory(fs::symlink_status(out))) {
    EXPECT_TRUE(EntriesIn(out).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    MovedMidRun, FolderSwapTest,
    ::testing::Combine(
        ::testing::Values(FolderSwap{"a link to another folder",
                                     [](const fs::path& oldPath, const fs::path& outside) {
                                       fs::create_symlink(outside, oldPath);
                                     }},
                          FolderSwap{"a new empty folder",
                                     [](const fs::path& oldPath, const fs::path&) {
                                       fs::create_directory(oldPath);
                                     }},
                          FolderSwap{"nothing", [](const fs::path&, const fs::path&) {}}),
        ::testing::Values(1u, 2u)));

}  // namespace
}  // namespace korvalin
