// SPDX-License-Identifier: MIT
// A run that writes its files on a second thread ends exactly as one that
// writes each file at once: the same files, the same reports in the same
// order, the same error; and when it is stopped or its caller gives up, it
// leaves only whole files of the records before that point.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "PackageBuilder.h"
#include "RecordingProgress.h"
#include "RunInterrupted.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::FilesIn;
using testing::TempFolder;
using Files = std::map<std::string, std::string>;

// Sizes that put a record's data in memory, across the scan block's end,
// and mostly past it (the block is made small below).
const std::vector<std::size_t> kSizes{0, 1, 37, 600, 5000, 20000};
constexpr std::size_t kScanBlockSize = 4096;

// Enough records that the second thread takes over early on; names repeat
// so that replacing, skipping and renaming happen in the background too.
PackageBuilder ManyRecords(std::size_t count) {
  PackageBuilder package;
  for (std::size_t i = 0; i < count; ++i) {
    const std::u16string name = u"clip" + std::u16string(1, static_cast<char16_t>(u'a' + i % 7));
    const std::size_t size = kSizes[i % kSizes.size()];
    package.Fill(i % 3, 0x20).Record(name, std::string(size, static_cast<char>('0' + i % 10)));
  }
  return package.Record(u"last", "end");
}

// Everything a caller sees of a run.
struct Outcome {
  std::string error;
  Files files;
  std::vector<std::string> calls;  // progress, onRecord and onLeftOut, in order

  friend bool operator==(const Outcome&, const Outcome&) = default;
  friend void PrintTo(const Outcome& o, std::ostream* os) {
    *os << o.error << ", " << o.files.size() << " files, " << o.calls.size() << " calls";
  }
};

struct Setup {
  OnConflict onConflict = OnConflict::overwrite;
  Files before{};          // in the output folder when the run starts
  std::string leaveOut{};  // names select leaves out
  std::string folderAt{};  // a folder of this name blocks its record
};

Outcome RunWith(const fs::path& package, const Setup& setup, unsigned threads) {
  const TempFolder out;
  for (const auto& [name, bytes] : setup.before) {
    std::ofstream(out / name, std::ios::binary) << bytes;
  }
  if (!setup.folderAt.empty()) {
    fs::create_directory(out / setup.folderAt);
  }
  testing::RecordingProgress progress;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.onConflict = setup.onConflict;
  options.scanBlockSize = kScanBlockSize;
  options.threads = threads;
  options.select = [&](const EmbeddedRecord&, const std::string& name) {
    return setup.leaveOut.find(name) == std::string::npos;
  };
  options.onRecord = [&](const EmbeddedRecord& record, const RecordOutcome& outcome) {
    const std::string offset = std::to_string(record.markerOffset);
    switch (outcome.kind) {
      case RecordOutcome::Kind::written:
        progress.calls.push_back("record " + offset + " as " + outcome.name);
        return;
      case RecordOutcome::Kind::skipped:
        progress.calls.push_back("record " + offset + " as (skipped)");
        return;
      case RecordOutcome::Kind::leftOut:
        progress.calls.push_back("left out " + offset + " " + outcome.name);
        return;
    }
  };
  Outcome outcome;
  outcome.error = ErrorOf([&] {
    const auto count = ExtractEmbeddedFiles(package, progress, options);
    progress.calls.push_back("returned " + std::to_string(count));
  });
  outcome.files = FilesIn(out.Path());
  outcome.calls = std::move(progress.calls);
  return outcome;
}

struct SameOutcomeCase {
  const char* description;
  Setup setup;
  std::size_t records = 60;
  bool truncated = false;  // the last record's data runs past the end

  friend void PrintTo(const SameOutcomeCase& c, std::ostream* os) { *os << c.description; }
};

class BackgroundWriterTest : public ::testing::TestWithParam<SameOutcomeCase> {};

TEST_P(BackgroundWriterTest, EndsAsWritingEachFileAtOnce) {
  const TempFolder folder;
  PackageBuilder package = ManyRecords(GetParam().records);
  if (GetParam().truncated) {
    package.RecordHeader(1000).Fill(10, 'x');
  }
  package.WriteTo(folder / "p.cil");
  const Outcome oneThread = RunWith(folder / "p.cil", GetParam().setup, 1);
  const Outcome twoThreads = RunWith(folder / "p.cil", GetParam().setup, 2);
  EXPECT_EQ(twoThreads, oneThread);
  EXPECT_FALSE(oneThread.files.empty());  // the cases get somewhere
}

const Files kOldFiles{{"clipa", "old a"}, {"clipc", "old c"}, {"clipc (1)", "old c1"}};

INSTANTIATE_TEST_SUITE_P(
    Runs, BackgroundWriterTest,
    ::testing::Values(
        SameOutcomeCase{"overwrite, into an empty folder", {}},
        SameOutcomeCase{"overwrite, replacing old files", {.before = kOldFiles}},
        SameOutcomeCase{"skip", {.onConflict = OnConflict::skip, .before = kOldFiles}},
        SameOutcomeCase{"rename", {.onConflict = OnConflict::rename, .before = kOldFiles}},
        SameOutcomeCase{"some records left out", {.leaveOut = "clipb clipe"}},
        SameOutcomeCase{"a folder holds the last record's name",
                        {.onConflict = OnConflict::rename, .folderAt = "last"}},
        SameOutcomeCase{"the package ends inside the last record", {}, 60, true}));

// What a run that ends early leaves: the files of the records before some
// point, whole, and nothing of any record after it.
void ExpectWholeFilesOfFirstRecords(const Files& files, std::size_t records, std::size_t atLeast) {
  std::size_t i = 0;
  for (; i < records && files.contains("clip" + std::to_string(i)); ++i) {
    EXPECT_EQ(files.at("clip" + std::to_string(i)), std::string(kSizes[i % kSizes.size()], 'd'))
        << "clip" << i;
  }
  EXPECT_GE(i, atLeast);
  EXPECT_EQ(files.size(), i) << "a file of a later record, or a temporary file, stayed";
}

PackageBuilder DistinctNames(std::size_t count) {
  PackageBuilder package;
  for (std::size_t i = 0; i < count; ++i) {
    package.Record(u"clip" + AsciiUnits(std::to_string(i)),
                   std::string(kSizes[i % kSizes.size()], 'd'));
  }
  return package;
}

struct EarlyEndCase {
  const char* description;
  bool throwFromCallback;  // else the stop flag is raised
};

class EndedEarlyTest : public ::testing::TestWithParam<EarlyEndCase> {};

TEST_P(EndedEarlyTest, LeavesWholeFilesOfTheRecordsBefore) {
  // Far more records than the writer may be behind by, so that the end
  // comes in the middle of the run.
  constexpr std::size_t kRecords = 2000;
  constexpr std::size_t kStopAfter = 20;
  const TempFolder folder;
  const TempFolder out;
  DistinctNames(kRecords).WriteTo(folder / "p.cil");
  std::atomic<bool> stop{false};
  struct CallerGaveUp {};
  std::size_t reported = 0;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.scanBlockSize = kScanBlockSize;
  options.threads = 2;
  options.stop = &stop;
  options.onRecord = [&](const EmbeddedRecord&, const RecordOutcome&) {
    if (++reported == kStopAfter) {
      if (GetParam().throwFromCallback) {
        throw CallerGaveUp{};
      }
      stop = true;
    }
  };
  testing::RecordingProgress progress;
  if (GetParam().throwFromCallback) {
    EXPECT_THROW(ExtractEmbeddedFiles(folder / "p.cil", progress, options), CallerGaveUp);
  } else {
    EXPECT_THROW(ExtractEmbeddedFiles(folder / "p.cil", progress, options), RunInterrupted);
  }
  ExpectWholeFilesOfFirstRecords(FilesIn(out.Path()), kRecords, kStopAfter);
}

INSTANTIATE_TEST_SUITE_P(Ends, EndedEarlyTest,
                         ::testing::Values(EarlyEndCase{"stop requested", false},
                                           EarlyEndCase{"callback threw", true}));

class NameFreedMidRunTest : public ::testing::TestWithParam<unsigned> {};

// Three records of one name, and the user removes the file of that name
// just before the run comes to the third: the first two go in turn, the
// third is then a new file, and it holds the name at the end. On a second
// thread the files of all three exist before any is finished, so the
// replacement by the second must not take the name from the third. A large
// record before them keeps the writer busy meanwhile.
TEST_P(NameFreedMidRunTest, LastRecordOfTheNameWins) {
  constexpr std::uint32_t kLarge = std::uint32_t{64} << 20;
  const TempFolder folder;
  const TempFolder out;
  const fs::path package = folder / "p.cil";
  DistinctNames(10).RecordHeader(kLarge).WriteTo(package);
  fs::resize_file(package, fs::file_size(package) + kLarge);
  PackageBuilder rest;
  rest.Name(u"large.bin")
      .Record(u"clip", "first")
      .Record(u"clip", "second")
      .Record(u"clip", "third");
  std::ofstream(package, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(rest.Data().data()),
             static_cast<std::streamsize>(rest.Size()));

  int clips = 0;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.threads = GetParam();
  options.select = [&](const EmbeddedRecord&, const std::string& name) {
    if (name == "clip" && ++clips == 3) {
      fs::remove(out / "clip");
    }
    return true;
  };
  testing::RecordingProgress progress;
  EXPECT_EQ(ExtractEmbeddedFiles(package, progress, options), 14);

  EXPECT_EQ(testing::EntriesIn(out.Path()).size(), 12u) << "a temporary file stayed";
  EXPECT_EQ(testing::ReadWholeFile(out / "clip"), "third");
}

INSTANTIATE_TEST_SUITE_P(Threads, NameFreedMidRunTest, ::testing::Values(1u, 2u));

}  // namespace
}  // namespace korvalin
