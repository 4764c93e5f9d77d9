// SPDX-License-Identifier: MIT
// Real faults under a run: a full disk, a folder that takes no files, a
// package that shrinks or goes away while it is read, and a failing read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <ostream>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "Meddler.h"
#include "PackageBuilder.h"
#include "RecordingProgress.h"
#include "SmallFileSystem_posix.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

using testing::ErrorOf;
using testing::FilesIn;
using testing::IsOpenHere;
using testing::Meddler;
using testing::ReadWholeFile;
using testing::SmallFileSystem;
using testing::TempFolder;
using Files = std::map<std::string, std::string>;

std::string Bytes(std::size_t count, char byte) { return std::string(count, byte); }

struct DiskFullCase {
  const char* description;
  std::size_t bigRecord;   // larger than the file system
  bool replacing = false;  // whether a file of the record's name is there
  // Records before and after, enough for the files to be written on a
  // second thread while later records are found and their files created.
  std::size_t around = 0;
  unsigned threads = 0;

  friend void PrintTo(const DiskFullCase& c, std::ostream* os) { *os << c.description; }
};

class DiskFullTest : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFullTest, FullDiskEndsTheRunWithAWriteError) {
  SmallFileSystem disk("256k", false);
  if (!disk.Mounted()) {
    GTEST_SKIP() << "cannot mount a small file system here (needs root): " << disk.Error();
  }
  const TempFolder packages;
  const auto package = packages / "p.cil";
  PackageBuilder builder;
  for (std::size_t i = 0; i < GetParam().around; ++i) {
    builder.Record(u"before" + AsciiUnits(std::to_string(i)), "whole");
  }
  builder.Record(u"first.txt", "kept whole").Record(u"big.bin", Bytes(GetParam().bigRecord, 'b'));
  for (std::size_t i = 0; i < GetParam().around; ++i) {
    builder.Record(u"after" + AsciiUnits(std::to_string(i)), "never");
  }
  builder.Record(u"never.txt", "x").WriteTo(package);
  const std::string original = ReadWholeFile(package);
  if (GetParam().replacing) {
    std::ofstream(disk.Path() / "big.bin") << "old";
  }

  testing::RecordingProgress progress;
  ExtractOptions options;
  options.outputFolder = disk.Path();
  options.threads = GetParam().threads;
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(package, progress, options); }),
            "Stream write error");
  const Files files = FilesIn(disk.Path());
  // No temporary file stays, and no file of a later record.
  EXPECT_EQ(files.size(), 2u + GetParam().around);
  EXPECT_EQ(files.at("first.txt"), "kept whole");
  for (std::size_t i = 0; i < GetParam().around; ++i) {
    EXPECT_EQ(files.at("before" + std::to_string(i)), "whole");
  }
  if (GetParam().replacing) {
    EXPECT_EQ(files.at("big.bin"), "old");  // the old file, never a torn one
  } else {
    EXPECT_LT(files.at("big.bin").size(), GetParam().bigRecord);  // left as far as it got
  }
  EXPECT_FALSE(IsOpenHere(package));
  EXPECT_EQ(ReadWholeFile(package), original);
}

INSTANTIATE_TEST_SUITE_P(
    CopyPaths, DiskFullTest,
    ::testing::Values(DiskFullCase{"copied through memory", 512 << 10},
                      DiskFullCase{"copied by the kernel", 3 << 20},
                      DiskFullCase{"replacing, through memory", 512 << 10, true},
                      DiskFullCase{"replacing, by the kernel", 3 << 20, true},
                      DiskFullCase{"on a second thread", 512 << 10, false, 40, 2},
                      DiskFullCase{"on a second thread, replacing", 3 << 20, true, 40, 2}));

TEST(FolderFaultTest, FolderThatTakesNoFilesCannotCreateThem) {
  const TempFolder packages;
  PackageBuilder().Record(u"clip.wmf", "c").WriteTo(packages / "p.cil");
  std::filesystem::path folder;
  std::optional<SmallFileSystem> readOnly;
  const TempFolder locked;
  if (::geteuid() == 0) {
    // Permissions do not stop root; a read-only file system does.
    readOnly.emplace("64k", true);
    if (!readOnly->Mounted()) {
      GTEST_SKIP() << "cannot mount a read-only file system: " << readOnly->Error();
    }
    folder = readOnly->Path();
  } else {
    std::filesystem::permissions(
        locked.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    folder = locked.Path();
  }
  testing::RecordingProgress progress;
  ExtractOptions options;
  options.outputFolder = folder;
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(packages / "p.cil", progress, options); }),
            "Cannot create file clip.wmf");
  EXPECT_FALSE(IsOpenHere(packages / "p.cil"));
}

// How a run reads: its threads, and its block size (small blocks make
// segments that a second thread searches ahead).
struct Reading {
  unsigned threads;
  std::size_t scanBlockSize;
};

void PrintTo(const Reading& reading, std::ostream* out) {
  *out << reading.threads << " threads, blocks of " << reading.scanBlockSize;
}

// Runs over a package that something else changes after the first file.
class ChangingPackageTest : public ::testing::TestWithParam<Reading> {
 protected:
  ChangingPackageTest() {
    package_.Record(u"a", "first").Record(u"b", Bytes(300000, 'b')).Record(u"c", "third");
    package_.WriteTo(Package());
    options_.outputFolder = out_.Path();
    options_.threads = GetParam().threads;
    options_.scanBlockSize = GetParam().scanBlockSize;
  }

  std::filesystem::path Package() const { return folder_ / "p.cil"; }

  std::string Run(std::function<void()> meddle) {
    Meddler progress(std::move(meddle));
    return ErrorOf([&] { ExtractEmbeddedFiles(Package(), progress, options_); });
  }

  PackageBuilder package_;
  TempFolder folder_;
  TempFolder out_;
  ExtractOptions options_;
};

TEST_P(ChangingPackageTest, TruncatedInsideTheNextRecordFailsToRead) {
  EXPECT_EQ(Run([&] { std::filesystem::resize_file(Package(), 1000); }), "Stream read error");
  EXPECT_EQ(FilesIn(out_.Path()).at("a"), "first");
  EXPECT_FALSE(IsOpenHere(Package()));
}

// The run reads the package as it was when opened: a record appended during
// the run is neither read nor a reason to fail.
TEST_P(ChangingPackageTest, AppendedPackageIsReadAsItWasOpened) {
  PackageBuilder appended;
  appended.Record(u"d", "appended");
  EXPECT_EQ(Run([&] {
              std::ofstream(Package(), std::ios::binary | std::ios::app)
                  .write(reinterpret_cast<const char*>(appended.Data().data()),
                         static_cast<std::streamsize>(appended.Size()));
            }),
            "(no error)");
  EXPECT_EQ(FilesIn(out_.Path()),
            (Files{{"a", "first"}, {"b", Bytes(300000, 'b')}, {"c", "third"}}));
}

TEST_P(ChangingPackageTest, RemovedPackageIsReadToTheEnd) {
  // The open package stays readable after its name is gone.
  EXPECT_EQ(Run([&] { std::filesystem::remove(Package()); }), "(no error)");
  EXPECT_EQ(FilesIn(out_.Path()).size(), 3u);
  EXPECT_EQ(FilesIn(out_.Path()).at("c"), "third");
}

INSTANTIATE_TEST_SUITE_P(Readings, ChangingPackageTest,
                         ::testing::Values(Reading{0, PackageBlocks::kDefaultBlockSize},
                                           Reading{2, PackageBlocks::kDefaultBlockSize},
                                           Reading{2, 4096}));

// Reading /proc/self/mem at address 0 fails in the kernel with EIO: a read
// error from a file that opens fine.
TEST(ReadFaultTest, FailingReadIsAReadError) {
  if (!std::filesystem::is_regular_file("/proc/self/mem")) {
    GTEST_SKIP() << "/proc/self/mem is not there";
  }
  testing::RecordingProgress progress;
  const TempFolder out;
  ExtractOptions options;
  options.outputFolder = out.Path();
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles("/proc/self/mem", progress, options); }),
            "Stream read error");
  EXPECT_TRUE(FilesIn(out.Path()).empty());
}

}  // namespace
}  // namespace korvalin
