// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "PackageBuilder.h"
#include "PackageFile.h"
#include "RecordingProgress.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

using testing::ErrorOf;
using testing::FilesIn;
using testing::ReadWholeFile;
using testing::RecordingProgress;
using Files = std::map<std::string, std::string>;

// Each test gets a temporary folder for the package, a separate temporary output folder, and a
// progress sink that records every call as a string for comparison.
class ExtractTest : public ::testing::Test {
 protected:
  // Writes the package into its own folder and extracts it into `out`.
  std::int32_t Extract(const PackageBuilder& package, const ExtractOptions& options = {}) {
    package.WriteTo(PackagePath());
    // An empty outputFolder means "use out", so tests that pass their own folder, such as the
    // package's own, keep it.
    ExtractOptions withFolder = options;
    if (withFolder.outputFolder.empty()) {
      withFolder.outputFolder = out.Path();
    }
    // Returns the count of files written.
    return ExtractEmbeddedFiles(PackagePath(), progress, withFolder);
  }

  std::filesystem::path PackagePath() const { return packages / "package.cil"; }

  testing::TempFolder packages;
  testing::TempFolder out;
  RecordingProgress progress;
};

// Each record's progress value here is its start offset plus 20: the first record starts after the
// 10 fill bytes, so it sets 30.
TEST_F(ExtractTest, WritesEveryRecordAndReportsEachFile) {
  PackageBuilder package;
  package.Fill(10, 'x').Record(u"one.wmf", "first");
  // Start offset of the second record, taken before it is added.
  const auto second = package.Size();
  package.Record(u"two.wmf", "").Fill(3, 'y');

  EXPECT_EQ(Extract(package), 2);
  EXPECT_EQ(FilesIn(out.Path()), (Files{{"one.wmf", "first"}, {"two.wmf", ""}}));
  // Per record: ShowCount with the running count, SetProgress, then PumpEvents; FillProgress comes
  // once, at the end of a successful run.
  const std::vector<std::string> expected{"SetMaximum(" + std::to_string(package.Size()) + ")",
                                          "ShowCount(1)",
                                          "SetProgress(30)",
                                          "PumpEvents()",
                                          "ShowCount(2)",
                                          "SetProgress(" + std::to_string(second + 20) + ")",
                                          "PumpEvents()",
                                          "FillProgress()"};
  EXPECT_EQ(progress.calls, expected);
}

TEST_F(ExtractTest, PackageWithoutMarkersWritesNothingAndFillsTheBar) {
  // Neither the marker with 0x01 in its last unit nor the marker cut short at the end counts, so
  // the 11 bytes hold no record.
  EXPECT_EQ(Extract(PackageBuilder().Bytes(std::string_view("S\0P\0L\x01 S\0P", 11))), 0);
  EXPECT_TRUE(FilesIn(out.Path()).empty());
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"SetMaximum(11)", "FillProgress()"}));
}

TEST_F(ExtractTest, EmptyPackage) {
  // Even with nothing to scan, the maximum is set and the bar filled.
  EXPECT_EQ(Extract(PackageBuilder()), 0);
  EXPECT_EQ(progress.calls, (std::vector<std::string>{"SetMaximum(0)", "FillProgress()"}));
}

// Records close together at the end of a package, in what would be the last
// short read, are all found: the scan runs to the end of the file.
TEST_F(ExtractTest, ScansToTheEndAfterARecordNearTheEnd) {
  PackageBuilder package;
  package.Fill(3990, 'x').Record(u"a", "1").Record(u"b", "2").Record(u"c", "3");
  EXPECT_EQ(Extract(package), 3);
  EXPECT_EQ(FilesIn(out.Path()), (Files{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

TEST_F(ExtractTest, LaterRecordReplacesAnEarlierFileOfTheSameNameAndBothCount) {
  // The stored path "Clips\same.wmf" is written as "same.wmf", so the second record writes the
  // same file; both writes count.
  EXPECT_EQ(Extract(PackageBuilder()
                        .Record(u"Clips\\same.wmf", "the first, longer contents")
                        .Record(u"same.wmf", "second")),
            2);
  // Nothing of the longer first contents survives under the shorter second one.
  EXPECT_EQ(FilesIn(out.Path()), (Files{{"same.wmf", "second"}}));
}

TEST_F(ExtractTest, ReplacesAnExistingFileWhole) {
  // The existing file is longer than the new contents, so writing over it in place would leave its
  // tail behind.
  std::ofstream(out / "clip.wmf") << "an older and much longer file";
  EXPECT_EQ(Extract(PackageBuilder().Record(u"clip.wmf", "new")), 1);
  EXPECT_EQ(ReadWholeFile(out / "clip.wmf"), "new");
}

// A marker inside an embedded file's data is a record of its own.
TEST_F(ExtractTest, MarkerInsideDataIsExtractedToo) {
  PackageBuilder inner;
  inner.Fill(5, 'i').Record(u"inner.txt", "nested");
  // The inner package's bytes, a fill and one record, become the data of outer.bin.
  const std::string innerBytes(inner.Data().begin(), inner.Data().end());
  // outer.bin is written whole, and the scan also finds the record inside its data, giving three
  // files.
  EXPECT_EQ(Extract(PackageBuilder().Record(u"outer.bin", innerBytes).Record(u"last", "z")), 3);
  EXPECT_EQ(FilesIn(out.Path()),
            (Files{{"outer.bin", innerBytes}, {"inner.txt", "nested"}, {"last", "z"}}));
}

// Whatever the 14 bytes after a marker hold, even a marker, they are not read.
TEST_F(ExtractTest, BytesAfterTheMarkerAreIgnored) {
  // Two markers and two 0xFF bytes fill the record's 14 skipped bytes; the single fill byte before
  // the record puts it at odd offset 1.
  PackageBuilder::Skipped skipped{};
  const std::string_view marker("S\0P\0L\0S\0P\0L\0\xFF\xFF", 14);
  std::copy(marker.begin(), marker.end(), skipped.begin());
  EXPECT_EQ(Extract(PackageBuilder().Fill(1, 0).Record(u"odd.wmf", "data", skipped)), 1);
  EXPECT_EQ(FilesIn(out.Path()), (Files{{"odd.wmf", "data"}}));
}

// Names keep every character, whatever the system's code page.
TEST_F(ExtractTest, NamesKeepEveryCharacter) {
  // The last name is two UTF-16 units in the package and four UTF-8 bytes as a file name.
  EXPECT_EQ(Extract(PackageBuilder()
                        .Record(u"kopi\u00ed \u017e.wmf", "1")
                        .Record(u"\u65e5\u672c.bmp", "2")
                        .Record(u"\U0001F600.svg", "3")),
            3);
  EXPECT_EQ(FilesIn(out.Path()), (Files{{"kopi\xC3\xAD \xC5\xBE.wmf", "1"},
                                        {"\xE6\x97\xA5\xE6\x9C\xAC.bmp", "2"},
                                        {"\xF0\x9F\x98\x80.svg", "3"}}));
}

TEST_F(ExtractTest, WritesIntoTheCurrentDirectoryByDefault) {
  PackageBuilder().Record(u"here.txt", "cwd").WriteTo(PackagePath());
  // Makes out the current directory for the rest of the test; the call below passes no options, so
  // files land there.
  const testing::CurrentDirectory inOut(out.Path());
  EXPECT_EQ(ExtractEmbeddedFiles(PackagePath(), progress), 1);
  EXPECT_EQ(FilesIn(out.Path()), (Files{{"here.txt", "cwd"}}));
}

// A package that fails part way, the expected error text, and the files that must remain
// afterwards.
struct FailureCase {
  const char* description;
  PackageBuilder package;
  std::string error;
  Files keptFiles;

  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.description; }
};

class ExtractFailureTest : public ExtractTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failure ends the run with its message, keeps the files written before
// it and creates nothing for the failing record.
TEST_P(ExtractFailureTest, EndsTheRunAndKeepsEarlierFiles) {
  const FailureCase& c = GetParam();
  EXPECT_EQ(ErrorOf([&] { Extract(c.package); }), c.error) << c.description;
  EXPECT_EQ(FilesIn(out.Path()), c.keptFiles) << c.description;
  // A failed run never reaches FillProgress.
  EXPECT_NE(progress.calls.back(), "FillProgress()") << c.description;
}

// A good record before each failing one shows that files written earlier survive the failure.
PackageBuilder FirstRecord() { return PackageBuilder().Record(u"first.txt", "kept"); }

// The truncations cut into the 14 skipped bytes, the data size, the data (99 of 100 bytes) and the
// name (three bytes, half a unit). A size of 0xFFFFFFFF over 1000 bytes is a read error that
// creates no file. Names with no last component, or ending in "..", are refused before anything is
// created.
INSTANTIATE_TEST_SUITE_P(
    Failures, ExtractFailureTest,
    ::testing::Values(
        FailureCase{"ends among the unread bytes",
                    FirstRecord().RecordHeader(1).DropLast(12),
                    "Stream read error",
                    {{"first.txt", "kept"}}},
        FailureCase{"ends inside the data size",
                    FirstRecord().RecordHeader(1).DropLast(2),
                    "Stream read error",
                    {{"first.txt", "kept"}}},
        FailureCase{"ends inside the data",
                    FirstRecord().RecordHeader(100).Fill(99, 'd'),
                    "Stream read error",
                    {{"first.txt", "kept"}}},
        FailureCase{"huge data size in a small package",
                    PackageBuilder().RecordHeader(0xFFFFFFFF).Fill(1000, 'd'),
                    "Stream read error",
                    {}},
        FailureCase{"ends inside the name",
                    FirstRecord().RecordHeader(2).Bytes("dd").Bytes(std::string_view("n\0a", 3)),
                    "Stream read error",
                    {{"first.txt", "kept"}}},
        FailureCase{"empty name",
                    FirstRecord().Record(u"", "x"),
                    "Cannot create file ",
                    {{"first.txt", "kept"}}},
        FailureCase{"name of a folder only",
                    FirstRecord().Record(u"C:\\Clips\\", "x"),
                    "Cannot create file ",
                    {{"first.txt", "kept"}}},
        FailureCase{"name \"..\"",
                    FirstRecord().Record(u"Clips\\..", "x"),
                    "Cannot create file ..",
                    {{"first.txt", "kept"}}}));

TEST_F(ExtractTest, MissingPackageCannotBeOpened) {
  const auto missing = packages / "missing.cil";
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(missing, progress); }),
            "Cannot open file " + missing.string());
  // Opening fails before any progress call, so not even SetMaximum is made.
  EXPECT_TRUE(progress.calls.empty());
}

TEST_F(ExtractTest, FolderIsNotAPackage) {
  // A folder opens as no package, with the same message as a missing file.
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(out.Path(), progress); }),
            "Cannot open file " + out.Path().string());
}

TEST_F(ExtractTest, MissingOutputFolderCannotTakeFiles) {
  ExtractOptions options;
  options.outputFolder = out / "not-there";
  // The missing folder shows up only when the first file is created, so the error names that
  // file's output name.
  EXPECT_EQ(ErrorOf([&] { Extract(PackageBuilder().Record(u"a.txt", "a"), options); }),
            "Cannot create file a.txt");
}

// A record must never overwrite the package it is read from, by whatever name
// the package is reached.
TEST_F(ExtractTest, NeverWritesOverThePackage) {
  const PackageBuilder package =
      PackageBuilder().Record(u"ok.txt", "1").Record(u"package.cil", "x");
  const std::string original(package.Data().begin(), package.Data().end());
  ExtractOptions intoPackageFolder;
  intoPackageFolder.outputFolder = packages.Path();
  EXPECT_EQ(ErrorOf([&] { Extract(package, intoPackageFolder); }),
            "Cannot create file package.cil");
  // The package keeps every byte.
  EXPECT_EQ(ReadWholeFile(PackagePath()), original);

  // The hard link makes out/package.cil the package's own file under another path, so the refusal
  // cannot rest on comparing paths.
  std::filesystem::create_hard_link(PackagePath(), out / "package.cil");
  EXPECT_EQ(ErrorOf([&] { Extract(package); }), "Cannot create file package.cil");
  EXPECT_EQ(ReadWholeFile(PackagePath()), original);
}

// The files the caller keeps (the other packages of a run of several) are
// refused as the package is, by their own name or by a link to them, and
// the files before stay.
TEST_F(ExtractTest, NeverWritesOverAKeptFile) {
  std::ofstream(out / "other.cil") << "another package";
  // other.cil is the kept file; hard.cil is a second name for it, and soft.cil a symbolic link to
  // it where the system allows one.
  std::vector<std::string> names{"other.cil", "hard.cil"};
  std::filesystem::create_hard_link(out / "other.cil", out / "hard.cil");
  std::error_code noLinks;
  std::filesystem::create_symlink("other.cil", out / "soft.cil", noLinks);
  if (!noLinks) {
    names.push_back("soft.cil");  // not where the system has no symbolic links (wine)
  }
  ExtractOptions options;
  // The kept set holds the identity of other.cil alone; the links are refused because they lead to
  // that same file.
  options.keptFiles =
      std::make_shared<const FileSet>(std::vector{PackageFile(out / "other.cil").Identity()});
  for (const std::string& name : names) {
    // The names are ASCII, so widening each byte gives the stored UTF-16 name.
    const std::u16string storedName(name.begin(), name.end());
    EXPECT_EQ(ErrorOf([&] {
                Extract(PackageBuilder().Record(u"ok.txt", name).Record(storedName, "x"), options);
              }),
              "Cannot create file " + name);
    EXPECT_EQ(ReadWholeFile(out / "other.cil"), "another package") << name;
    // ok.txt holds this round's name, so the record before the refused one was written in the same
    // run.
    EXPECT_EQ(ReadWholeFile(out / "ok.txt"), name);
  }
}

struct ConflictCase {
  OnConflict onConflict;
  std::int32_t count;
  Files files;

  friend void PrintTo(const ConflictCase& c, std::ostream* os) {
    *os << "policy " << static_cast<int>(c.onConflict);
  }
};

class ExtractConflictTest : public ExtractTest,
                            public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ExtractConflictTest, HandlesExistingFilesAsAsked) {
  // clip.wmf and .hidden already exist, and "clip.wmf" and "new" each come twice in the package,
  // so every policy meets both an old file and one written earlier in its own run.
  std::ofstream(out / "clip.wmf") << "old";
  std::ofstream(out / ".hidden") << "old";
  ExtractOptions options;
  options.onConflict = GetParam().onConflict;
  std::vector<std::string> reported;
  // onRecord is called for every record, written or skipped, so there are five calls under every
  // policy.
  options.onRecord = [&](const EmbeddedRecord& record, const RecordOutcome& outcome) {
    reported.push_back(record.storedName + " -> " +
                       (outcome.kind == RecordOutcome::Kind::written ? outcome.name : "(skipped)"));
  };
  const PackageBuilder package = PackageBuilder()
                                     .Record(u"clip.wmf", "A")
                                     .Record(u"new", "B")
                                     .Record(u"clip.wmf", "C")
                                     .Record(u".hidden", "D")
                                     .Record(u"new", "E");
  EXPECT_EQ(Extract(package, options), GetParam().count);
  EXPECT_EQ(FilesIn(out.Path()), GetParam().files);
  EXPECT_EQ(reported.size(), 5u);
}

// Overwrite writes all five and keeps the last of each name. Skip writes only the first "new",
// since the second finds it there. Rename adds " (1)", " (2)" before the extension, and ".hidden"
// counts as having none.
INSTANTIATE_TEST_SUITE_P(
    Policies, ExtractConflictTest,
    ::testing::Values(
        ConflictCase{OnConflict::overwrite, 5, {{"clip.wmf", "C"}, {"new", "E"}, {".hidden", "D"}}},
        ConflictCase{OnConflict::skip, 1, {{"clip.wmf", "old"}, {"new", "B"}, {".hidden", "old"}}},
        ConflictCase{OnConflict::rename,
                     5,
                     {{"clip.wmf", "old"},
                      {"clip (1).wmf", "A"},
                      {"clip (2).wmf", "C"},
                      {"new", "B"},
                      {"new (1)", "E"},
                      {".hidden", "old"},
                      {".hidden (1)", "D"}}}));

// Offsets past 2 GiB are read right, and the progress values still fit in
// 32 bits and run up to the maximum. The package is sparse, so it is cheap.
TEST_F(ExtractTest, PackagesOver2GiBExtractAndScaleTheProgress) {
  // 5 << 30 is 5 GiB, halved to 2.5 GiB; 9 << 30 over 4 puts the late record at 2.25 GiB.
  const std::uint64_t size = (std::uint64_t{5} << 30) / 2;  // 2.5 GiB
  const std::uint64_t lateRecord = (std::uint64_t{9} << 30) / 4;
  const PackageBuilder record = PackageBuilder().Record(u"late.txt", "past 2 GiB");
  {
    const PackageBuilder early = PackageBuilder().Record(u"early.txt", "at the start");
    early.WriteTo(PackagePath());
    // Growing the file adds zero bytes, which hold no marker, so only the two records are found.
    std::filesystem::resize_file(PackagePath(), size);
    std::fstream file(PackagePath(), std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(lateRecord));
    file.write(reinterpret_cast<const char*>(record.Data().data()),
               static_cast<std::streamsize>(record.Size()));
    ASSERT_TRUE(file.good());
  }
  ExtractOptions options;
  options.outputFolder = out.Path();
  EXPECT_EQ(ExtractEmbeddedFiles(PackagePath(), progress, options), 2);
  EXPECT_EQ(FilesIn(out.Path()),
            (Files{{"early.txt", "at the start"}, {"late.txt", "past 2 GiB"}}));
  // Every progress value is halved here: the maximum is size / 2, the early record's 0 + 20
  // becomes 10, and the late one's becomes (lateRecord + 20) / 2, all within 32 bits.
  const std::vector<std::string> expected{
      "SetMaximum(" + std::to_string(size / 2) + ")",
      "ShowCount(1)",
      "SetProgress(10)",
      "PumpEvents()",
      "ShowCount(2)",
      "SetProgress(" + std::to_string((lateRecord + 20) / 2) + ")",
      "PumpEvents()",
      "FillProgress()"};
  EXPECT_EQ(progress.calls, expected);
}

}  // namespace
}  // namespace korvalin
