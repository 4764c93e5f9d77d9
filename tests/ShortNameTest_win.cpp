// SPDX-License-Identifier: MIT
// Windows gives a long-named file a short name as well and reaches the file
// by either. A record named as another file's short name must not replace
// or change that file, under any policy: it is kept as the package is.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "AsciiCase.h"
#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "OutputFolder.h"
#include "PackageBuilder.h"
#include "PackageFile.h"
#include "RecordingProgress.h"
#include "ShortName_win.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::FilesIn;
using testing::ReadWholeFile;
using testing::TempFolder;
using Files = std::map<std::string, std::string>;

const fs::path kLongName = L"my important document.wmf";

// "NAME~XYZ.EXT" -> "NAME~XYZ (1).EXT", the name a record takes with rename.
std::string FirstNumbered(const std::string& name) {
  const auto dot = name.find_last_of('.');
  return name.substr(0, dot) + " (1)" + name.substr(dot);
}

// Names as Windows tells them apart, so that a name kept in another case
// compares equal.
Files WithNamesInLowerCase(const Files& files) {
  Files lower;
  for (const auto& [name, data] : files) {
    lower.emplace(LowerAscii(name), data);
  }
  return lower;
}

// The files a test expects, with "{short}" and "{short (1)}" standing for
// the short name and its first numbered form.
Files Expected(const Files& pattern, const std::string& shortName) {
  Files files;
  for (const auto& [name, data] : pattern) {
    files.emplace(name == "{short}"       ? shortName
                  : name == "{short (1)}" ? FirstNumbered(shortName)
                                          : name,
                  data);
  }
  return WithNamesInLowerCase(files);
}

// What the second record is named.
enum class RecordName { shortName, shortNameInLowerCase, longName, longNameInUpperCase };

struct ShortNameCase {
  const char* description;
  bool longFileThere;   // "my important document.wmf" holds "user's file"
  bool shortFileThere;  // a file bearing the short name as its own holds "old"
  RecordName recordName;
  OnConflict onConflict;
  std::string error;  // "{name}" stands for the record's name
  std::int32_t written;
  Files files;

  friend void PrintTo(const ShortNameCase& c, std::ostream* os) { *os << c.description; }
};

class ShortNameFolderTest : public ::testing::Test {
 protected:
  // Finds the short name the long file gets here, and makes sure it really
  // reaches that file: without that, every case would pass without being
  // put to the test.
  void SetUp() override {
    std::ofstream(out / kLongName) << "user's file";
    shortName_ = testing::ShortNameOf(out / kLongName).string();
    if (shortName_.empty()) {
      GTEST_SKIP() << "the file system here gives files no short names";
    }
    ASSERT_TRUE(fs::equivalent(out / shortName_, out / kLongName))
        << shortName_ << " does not reach the file it names";
  }

  fs::path RecordPath(RecordName name) const {
    switch (name) {
      case RecordName::shortName:
        return shortName_;
      case RecordName::shortNameInLowerCase:
        return LowerAscii(shortName_);
      case RecordName::longName:
        return kLongName;
      case RecordName::longNameInUpperCase:
        return L"MY IMPORTANT DOCUMENT.WMF";
    }
    return {};
  }

  TempFolder packages;
  TempFolder out;
  std::string shortName_;
};

class ShortNameTest : public ShortNameFolderTest,
                      public ::testing::WithParamInterface<ShortNameCase> {};

TEST_P(ShortNameTest, RecordReachesOnlyAFileOfItsOwnName) {
  const ShortNameCase& c = GetParam();
  if (!c.longFileThere) {
    fs::remove(out / kLongName);
  }
  if (c.shortFileThere) {
    std::ofstream(out / shortName_) << "old";
  }
  PackageBuilder package;
  package.Record(u"ok.txt", "first").Record(RecordPath(c.recordName).u16string(), "new");
  package.WriteTo(packages / "package.cil");
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.onConflict = c.onConflict;
  testing::RecordingProgress progress;
  std::int32_t written = -1;
  EXPECT_EQ(
      ErrorOf([&] { written = ExtractEmbeddedFiles(packages / "package.cil", progress, options); }),
      c.error == "Cannot create file {name}"
          ? "Cannot create file " + RecordPath(c.recordName).string()
          : c.error);
  if (c.error == "(no error)") {
    EXPECT_EQ(written, c.written);
  }
  EXPECT_EQ(WithNamesInLowerCase(FilesIn(out.Path())), Expected(c.files, shortName_));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortNameTest,
    ::testing::Values(
        ShortNameCase{"another file's short name, overwrite",
                      true,
                      false,
                      RecordName::shortName,
                      OnConflict::overwrite,
                      "Cannot create file {name}",
                      0,
                      {{"my important document.wmf", "user's file"}, {"ok.txt", "first"}}},
        ShortNameCase{"another file's short name in lower case, overwrite",
                      true,
                      false,
                      RecordName::shortNameInLowerCase,
                      OnConflict::overwrite,
                      "Cannot create file {name}",
                      0,
                      {{"my important document.wmf", "user's file"}, {"ok.txt", "first"}}},
        ShortNameCase{"another file's short name, skip",
                      true,
                      false,
                      RecordName::shortName,
                      OnConflict::skip,
                      "(no error)",
                      1,
                      {{"my important document.wmf", "user's file"}, {"ok.txt", "first"}}},
        ShortNameCase{"another file's short name, rename",
                      true,
                      false,
                      RecordName::shortName,
                      OnConflict::rename,
                      "(no error)",
                      2,
                      {{"my important document.wmf", "user's file"},
                       {"ok.txt", "first"},
                       {"{short (1)}", "new"}}},
        ShortNameCase{"the file's own long name, overwrite",
                      true,
                      false,
                      RecordName::longName,
                      OnConflict::overwrite,
                      "(no error)",
                      2,
                      {{"my important document.wmf", "new"}, {"ok.txt", "first"}}},
        ShortNameCase{"the file's own long name in another case, overwrite",
                      true,
                      false,
                      RecordName::longNameInUpperCase,
                      OnConflict::overwrite,
                      "(no error)",
                      2,
                      {{"my important document.wmf", "new"}, {"ok.txt", "first"}}},
        ShortNameCase{"the short name with the long file gone, overwrite",
                      false,
                      false,
                      RecordName::shortName,
                      OnConflict::overwrite,
                      "(no error)",
                      2,
                      {{"{short}", "new"}, {"ok.txt", "first"}}},
        ShortNameCase{"the short name with the long file gone, rename",
                      false,
                      false,
                      RecordName::shortName,
                      OnConflict::rename,
                      "(no error)",
                      2,
                      {{"{short}", "new"}, {"ok.txt", "first"}}},
        ShortNameCase{"a file bearing the short name as its own, overwrite",
                      false,
                      true,
                      RecordName::shortName,
                      OnConflict::overwrite,
                      "(no error)",
                      2,
                      {{"{short}", "new"}, {"ok.txt", "first"}}}));

// The name is looked at again when the file is put in place: a file that
// had the name as its own when the record began, and has since given way
// to a long-named file answering to it, does not let the record replace
// the newcomer.
TEST_F(ShortNameFolderTest, NameThatBecomesAShortNameWhileTheRecordIsWrittenIsNotReplaced) {
  fs::remove(out / kLongName);
  std::ofstream(out / shortName_) << "old";
  PackageBuilder().Record(u"x", "x").WriteTo(packages / "package.cil");
  const PackageFile package(packages / "package.cil");
  OutputFolder folder(out.Path(), package);
  std::optional<OutputFile> file = folder.Create(shortName_, OnConflict::overwrite);
  ASSERT_TRUE(file.has_value());

  fs::remove(out / shortName_);
  std::ofstream(out / kLongName) << "user's file";
  if (!fs::exists(out / shortName_)) {
    GTEST_SKIP() << "the long file was given another short name this time";
  }
  const std::string data = "new";
  file->Write({reinterpret_cast<const unsigned char*>(data.data()), data.size()});
  EXPECT_EQ(ErrorOf([&] { file->CloseAndPutInPlace(); }), "Cannot create file " + shortName_);
  EXPECT_EQ(ReadWholeFile(out / kLongName), "user's file");
  EXPECT_EQ(testing::EntriesIn(out.Path()), std::set<std::string>{kLongName.string()})
      << "nothing of the record is left";
}

}  // namespace
}  // namespace korvalin
