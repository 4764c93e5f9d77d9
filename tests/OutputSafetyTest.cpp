// SPDX-License-Identifier: MIT
// Attacks through what already sits in the output folder, and packages built
// to make a run slow or huge. Links, FIFOs and modes are POSIX matters.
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
#include "PackageBuilder.h"
#include "PackageReader.h"
#include "RecordingProgress.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::FilesIn;
using testing::ReadWholeFile;
using testing::TempFolder;

// Every entry in `folder`, so that leftovers such as temporary files show.
std::set<std::string> EntriesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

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
    const auto run = [&](const char* package) {
      SilentProgress progress;
      ExtractOptions options;
      options.outputFolder = out.Path();
      ExtractEmbeddedFiles(packages / package, progress, options);
    };
    std::thread first(run, "large.cil");
    std::thread second(run, "small.cil");
    first.join();
    second.join();
    const std::string result = ReadWholeFile(out / "same.bin");
    ASSERT_TRUE(result == large || result == small) << "round " << round << ": " << result.size();
    ASSERT_EQ(EntriesIn(out.Path()), std::set<std::string>{"same.bin"}) << "round " << round;
  }
}

// A marker every 30 bytes, each record's data running to the end: the
// output grows with the square of the package. The run stops at the limit,
// having written no more than it.
TEST(OutputLimitTest, NestedRecordsStopAtTheLimit) {
  const TempFolder packages;
  const TempFolder out;
  constexpr std::size_t kRecords = 2000;
  constexpr std::size_t kStride = 30;
  constexpr std::size_t kDataEnd = kRecords * kStride;
  PackageBuilder package;
  for (std::size_t i = 0; i < kRecords; ++i) {
    const std::size_t dataOffset = package.Size() + 24;
    package.RecordHeader(static_cast<std::uint32_t>(kDataEnd - dataOffset)).Fill(kStride - 24, 'd');
  }
  package.Name(u"n");  // the name of every record, which overwrite one another
  package.WriteTo(packages / "bomb.cil");

  SilentProgress progress;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.maxOutputRatio = 10;
  options.outputAllowance = 0;
  std::uint64_t written = 0;
  options.onRecord = [&](const EmbeddedRecord& record, const std::optional<std::string>&) {
    written += record.dataSize;
  };
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(packages / "bomb.cil", progress, options); }),
            "Output limit exceeded: the package writes more than 10 times its size");
  EXPECT_GT(written, 0u);
  EXPECT_LE(written, 10 * package.Size());
}

// A generous bound that only a return of the old quadratic cost (tens of
// seconds) would break.
constexpr auto kGenerous = std::chrono::seconds(15);

// 16,384 records whose names all run into one name of half a megabyte.
TEST(HostilePackageTest, OverlappingLongNamesAreReadInLinearTime) {
  const TempFolder packages;
  constexpr std::size_t kRecords = 16384;
  constexpr std::size_t kStride = 32;
  constexpr std::size_t kNameStart = kRecords * kStride;
  constexpr std::size_t kNameBytes = 540 << 10;
  // Data sizes whose bytes hold no zero unit at the names' parity: every
  // name begins inside the long run of 'A' bytes.
  constexpr std::uint32_t kDataSize = 0x00080101;
  PackageBuilder package;
  for (std::size_t i = 0; i < kRecords; ++i) {
    package
        .RecordHeader(kDataSize, PackageBuilder::Skipped{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})
        .Fill(kStride - 24, 1);
  }
  package.Fill(kNameBytes, 'A').Fill(1, 'A').Fill(2, 0);
  ASSERT_GT(package.Size(), kNameStart + 24 + kDataSize);
  package.WriteTo(packages / "names.cil");

  const auto start = std::chrono::steady_clock::now();
  PackageReader reader(packages / "names.cil");
  std::size_t records = 0;
  while (const auto record = reader.NextRecord()) {
    ++records;
    ASSERT_EQ(record->storedName.size(), 50u * 3) << "record " << records;  // 50 units of U+4141
  }
  EXPECT_EQ(records, kRecords);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
}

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

}  // namespace
}  // namespace korvalin
