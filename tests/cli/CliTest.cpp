// SPDX-License-Identifier: MIT
// korvalin-cli run as a user runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "PackageBuilder.h"
#include "RunProgram.h"
#ifdef _WIN32
#include "ShortName_win.h"
#endif
#include "TempFolder.h"
#include "Utf8Path.h"

namespace korvalin {
namespace {

using testing::FilesIn;
using Files = std::map<std::string, std::string>;

// Fixture shared by most tests here: each test gets its own temporary folder, which is the
// program's working folder, so relative package paths such as "pkgs/a.cil" resolve inside it and
// any file the program writes lands inside it.
class CliTest : public ::testing::Test {
 protected:
  // Runs the CLI with the fixture's folder as working directory and returns its exit code,
  // standard output and standard error, which the tests compare against.
  testing::ProgramResult Cli(const std::vector<std::string>& arguments) {
    return testing::RunProgram(KORVALIN_CLI, arguments, work.Path());
  }

  // A package in the folder `pkgs`, at `name` (which may hold folders).
  std::string Package(const std::string& name, const PackageBuilder& package) {
    // Creates the folders named in `name`, for example "cd1" for "cd1/g.cil", so that tests can
    // place two packages of one name in different folders.
    std::filesystem::create_directories((work / "pkgs" / name).parent_path());
    package.WriteTo(work / "pkgs" / name);
    // Returns the path as typed on a command line relative to the working folder; the CLI echoes
    // this same string in its messages and JSON "package" fields, so tests can search for it
    // there.
    return "pkgs/" + name;
  }

  // Two data records with seven filler bytes between them; the first stored name has a folder part
  // ("Clips\") that extraction drops, so the files written are one.wmf holding "1" and two.wmf
  // holding "22".
  static PackageBuilder TwoClips() {
    return PackageBuilder().Record(u"Clips\\one.wmf", "1").Fill(7, 'x').Record(u"two.wmf", "22");
  }

  // Removed with its contents when the test ends, so tests need not clean up after themselves.
  testing::TempFolder work;
};

// Splits JSON Lines output into one parsed object per line; a line that is not valid JSON makes
// the parser throw, which fails the calling test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// With no -o, files go into the package's own folder; the package's bytes are read back from disk
// and used as its own expected content, so only the extracted files are really checked.
TEST_F(CliTest, ExtractsNextToThePackage) {
  const auto result = Cli({Package("a.cil", TwoClips())});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Done. 2 files.\n");
  // The empty stderr also shows that a successful run prints no warning.
  EXPECT_EQ(result.err, "");  // no progress bar when stderr is not a terminal
  EXPECT_EQ(
      FilesIn(work / "pkgs"),
      (Files{{"a.cil", FilesIn(work / "pkgs").at("a.cil")}, {"one.wmf", "1"}, {"two.wmf", "22"}}));
}

// One run of the output-folder test: extra arguments after "-o out/deeper", and whether the folder
// "out" should exist afterwards.
struct FolderCase {
  std::string label;
  std::vector<std::string> arguments;
  bool created;

  friend void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.label; }
};

// Reuses the CliTest fixture so each parameter gets a fresh working folder and the Package and Cli
// helpers.
class CliOutputFolderTest : public CliTest, public ::testing::WithParamInterface<FolderCase> {};

// -o DIR appears only when a package has something to put in it.
TEST_P(CliOutputFolderTest, CreatedOnlyWhenSomethingIsWritten) {
  // The package is always written; only the arguments decide whether the run puts anything in the
  // output folder.
  Package("a.cil", TwoClips());
  // A nested folder checks that neither level is made early: if "out" existed but "out/deeper" did
  // not, the check on "out" would still catch it.
  std::vector<std::string> arguments{"-o", "out/deeper"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  Cli(arguments);
  // A missing package, an exclusion of every record ("-x *") and a listing all write nothing, so
  // "out" must be absent for them.
  EXPECT_EQ(std::filesystem::exists(work / "out"), GetParam().created);
  if (GetParam().created) {
    EXPECT_EQ(FilesIn(work / "out/deeper"), (Files{{"one.wmf", "1"}, {"two.wmf", "22"}}));
    // Only the package itself stays in pkgs: with -o given, nothing is extracted next to the
    // package.
    EXPECT_EQ(FilesIn(work / "pkgs").size(), 1u);
  }
}

// Test names are built from labels with spaces turned to underscores, since spaces are not allowed
// in parameterized test names.
INSTANTIATE_TEST_SUITE_P(
    Runs, CliOutputFolderTest,
    ::testing::Values(FolderCase{"written", {"pkgs/a.cil"}, true},
                      FolderCase{"missing package", {"pkgs/missing.cil"}, false},
                      FolderCase{"nothing selected", {"-x", "*", "pkgs/a.cil"}, false},
                      FolderCase{"listing", {"-l", "pkgs/a.cil"}, false}),
    [](const auto& test) { return std::regex_replace(test.param.label, std::regex(" "), "_"); });

// A package whose only record cannot be written writes nothing, so it makes
// no folder either: not the -o folder, not its -d subfolder.
TEST_F(CliTest, OutputFolderIsNotMadeForAFileThatCannotBeCreated) {
  // The stored name "C:\" leaves no file that can be created, so the package's only record fails.
  const auto bad = Package("bad.cil", PackageBuilder().Record(u"C:\\", "x"));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-o", "out/deeper", bad},
        std::vector<std::string>{"-d", "-o", "out/deeper", bad}}) {
    // With -d, a subfolder named after the package would be made under out/deeper; the check on
    // "out" covers both levels.
    const auto result = Cli(arguments);
    EXPECT_EQ(result.exitCode, 1) << arguments[0];
    EXPECT_NE(result.err.find("Cannot create file "), std::string::npos) << result.err;
    // The stream of the argument list's first entry, "-o" or "-d", tells which run failed.
    EXPECT_FALSE(std::filesystem::exists(work / "out")) << arguments[0];
    // Clears any folder the first run left, so a failure there does not spoil the -d run.
    std::filesystem::remove_all(work / "out");
  }
}

// Small packages of nested records, each writing a thousand times its size:
// a run of several together writes no more than the limit allows for all of
// them, not a fixed allowance for each.
TEST_F(CliTest, OutputLimitHoldsForSmallPackagesAndTheRunTogether) {
  // 2000 records, each taking 30 bytes of package, give a 60000-byte region of records.
  constexpr std::size_t kRecords = 2000;
  constexpr std::size_t kStride = 30;
  PackageBuilder nested;
  for (std::size_t i = 0; i < kRecords; ++i) {
    // The 24 added to the current size is where this record's data begins, right after its header;
    // the header and the filler below then take kStride bytes in all.
    const std::size_t dataOffset = nested.Size() + 24;
    // The declared size runs each record's data to the end of the region: record 0 starts its data
    // at 24 and claims 60000 - 24 = 59976 bytes, so each record holds every later one and the
    // sizes add up to roughly a thousand times the package.
    nested.RecordHeader(static_cast<std::uint32_t>(kRecords * kStride - dataOffset))
        .Fill(kStride - 24, 'd');
  }
  // Gives the nested data a name after the records, so the package is not just record headers.
  nested.Name(u"n");
  std::vector<std::string> arguments{"-q", "-d", "-o", "out"};
  // Three copies of one package in a single run: the total written is checked against three
  // packages' allowance, not more.
  for (const char* name : {"a.cil", "b.cil", "c.cil"}) {
    arguments.push_back(Package(name, nested));
  }
  const auto result = Cli(arguments);
  EXPECT_EQ(result.exitCode, 1);
  // The default limit is 100 times the package's size; the message gives that byte count, computed
  // here from the builder's size.
  EXPECT_NE(result.err.find("pkgs/a.cil: Output limit exceeded: the package writes more than 100 "
                            "times its size (" +
                            std::to_string(100 * nested.Size()) + " bytes)"),
            std::string::npos)
      << result.err;
  // Adds up every regular file under out, in any subfolder that -d made.
  std::uintmax_t written = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work / "out")) {
    written += entry.is_regular_file() ? entry.file_size() : 0;
  }
  // The sum must stay within 100 times each of the three packages' size, the run's combined
  // allowance.
  EXPECT_LE(written, 3 * 100 * nested.Size());
}

// Four packages, in order: a good one, a missing one, one that fails halfway and a good one; the
// failures must not keep later packages from running.
TEST_F(CliTest, EachPackageRunsOnItsOwnAndFailuresSayWhy) {
  const auto bad = Package("bad.cil", PackageBuilder().Record(u"kept", "k").Record(u"C:\\", "x"));
  const auto result = Cli({"-o", "out", Package("a.cil", TwoClips()), "pkgs/missing.cil", bad,
                           Package("b.cil", PackageBuilder().Record(u"b", "b"))});
  EXPECT_EQ(result.exitCode, 1);
  // Only the two packages that finish print "Done."; the missing and the failing one print nothing
  // to stdout.
  EXPECT_EQ(result.out, "Done. 2 files.\nDone. 1 files.\n");
  // The system's reason follows the engine's text; its wording is the
  // system's own.
  EXPECT_TRUE(std::regex_match(
      result.err,
      std::regex("korvalin-cli: pkgs/missing.cil: Cannot open file pkgs/missing.cil: [^\n]+\n"
                 "korvalin-cli: pkgs/bad.cil: Cannot create file  \\(record at offset 35, "
                 "stored name \"C:\\\\\"\\)\n")))
      << result.err;
  // "kept", written before the bad record failed, stays: a package that fails keeps what it
  // already wrote.
  EXPECT_EQ(FilesIn(work / "out"),
            (Files{{"one.wmf", "1"}, {"two.wmf", "22"}, {"kept", "k"}, {"b", "b"}}));
}

// Adds a record named ".." with no data, so the listing shows a record that has no output name.
TEST_F(CliTest, ListShowsOffsetSizeTypeAndNameWithTotals) {
  const auto result = Cli({"--list", Package("a.cil", TwoClips().Record(u"..", ""))});
  EXPECT_EQ(result.exitCode, 0);
  // The totals line sums the sizes, 1 + 2 + 0 = 3, and counts every record, including the one with
  // no valid file name.
  EXPECT_EQ(result.out,
            "      Offset        Size  Type           Name\n"
            "           0           1  data           one.wmf\n"
            "          60           2  data           two.wmf\n"
            "         102           0  data           (no valid file name: \"..\")\n"
            "                       3                 3 records\n");
  // Listing writes no file: pkgs still holds just the package.
  EXPECT_EQ(FilesIn(work / "pkgs").size(), 1u);
}

// Several packages: each listing is headed by its package, as ls heads each
// folder; one package's listing is not.
TEST_F(CliTest, ListOfSeveralPackagesNamesEach) {
  // One record each, so each listing ends "1 record" in the singular.
  const auto a = Package("a.cil", PackageBuilder().Record(u"x", "1"));
  const auto b = Package("b.cil", PackageBuilder().Record(u"y", "22"));
  const std::string header = "      Offset        Size  Type           Name\n";
  const std::string listA = header + "           0           1  data           x\n" +
                            "                       1                 1 record\n";
  const std::string listB = header + "           0           2  data           y\n" +
                            "                       2                 1 record\n";
  // A single package is listed with no heading line.
  EXPECT_EQ(Cli({"-l", a}).out, listA);
  // The output must be the same with one job or two, each listing in argument order with a blank
  // line between.
  for (const char* jobs : {"1", "2"}) {
    EXPECT_EQ(Cli({"-l", "-j", jobs, a, b}).out,
              "pkgs/a.cil:\n" + listA + "\npkgs/b.cil:\n" + listB);
  }
  // In JSON every line carries "type", so there is no plain-text heading mixed into it.
  for (const auto& line : JsonLines(Cli({"-l", "--json", a, b}).out)) {
    EXPECT_TRUE(line.contains("type")) << line;
  }
}

// A mode's arguments and a part of stdout that mode prints for a package with no records.
struct EmptyCase {
  std::string label;
  std::vector<std::string> arguments;
  std::string out;

  friend void PrintTo(const EmptyCase& c, std::ostream* os) { *os << c.label; }
};

class CliNoRecordsTest : public CliTest, public ::testing::WithParamInterface<EmptyCase> {};

// A file without a single record is no failure, but the user hears of it:
// a wrong file, most likely.
TEST_P(CliNoRecordsTest, WarnsAndSucceeds) {
  // Forty filler bytes and no record header: a file the CLI can open but finds nothing in.
  const auto empty = Package("empty.cil", PackageBuilder().Fill(40, 'z'));
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.push_back(empty);
  const auto result = Cli(arguments);
  EXPECT_EQ(result.exitCode, 0);
  // The warning goes to stderr whatever the mode, while the exit code stays 0.
  EXPECT_EQ(result.err, "korvalin-cli: pkgs/empty.cil: no records found\n");
  EXPECT_NE(result.out.find(GetParam().out), std::string::npos) << result.out;
  // No records means nothing written, so the -o folder is not made.
  EXPECT_FALSE(std::filesystem::exists(work / "out"));
}

INSTANTIATE_TEST_SUITE_P(Modes, CliNoRecordsTest,
                         ::testing::Values(EmptyCase{"extract", {"-o", "out"}, "Done. 0 files.\n"},
                                           EmptyCase{"list", {"-l"}, "0 records\n"},
                                           EmptyCase{
                                               "json", {"--json", "-o", "out"}, "\"files\":0"},
                                           EmptyCase{"to_stdout", {"-p"}, ""}),
                         [](const auto& test) { return test.param.label; });

// A stored name, the exact UTF-8 that JSON must carry and the escaped form listings and errors
// must show.
struct InertCase {
  std::u16string storedName;
  std::string exact;  // UTF-8
  std::string shown;

  friend void PrintTo(const InertCase& c, std::ostream* os) { *os << c.shown; }
};

// Each case builds its own package in a fresh working folder through the fixture.
class CliInertTextTest : public CliTest, public ::testing::WithParamInterface<InertCase> {};

// A name can neither drive the terminal nor turn text around in a listing
// or an error; JSON keeps it exactly.
TEST_P(CliInertTextTest, ListingAndErrorsEscapeControlsJsonKeepsThem) {
  const InertCase& c = GetParam();
  // The trailing "\" leaves no output name: the error names the record.
  const auto package = Package("a.cil", PackageBuilder().Record(c.storedName + u"\\", ""));
  // The listing shows the escaped name inside its "no valid file name" note; the extra "\\\"" in
  // the search is the trailing backslash and the closing quote.
  const auto listing = Cli({"-l", package});
  EXPECT_NE(listing.out.find("(no valid file name: \"" + c.shown + "\\\")"), std::string::npos)
      << listing.out;
  // Extracting fails on the record, and the error names it by the same escaped form.
  const auto extraction = Cli({"-o", "out", package});
  EXPECT_NE(extraction.err.find("stored name \"" + c.shown + "\\\")"), std::string::npos)
      << extraction.err;
  const auto json = JsonLines(Cli({"-l", "--json", package}).out);
  // One record line and one summary line.
  ASSERT_EQ(json.size(), 2u);
  // JSON carries the stored name unchanged, controls included, with the trailing backslash.
  EXPECT_EQ(json[0]["storedName"], c.exact + "\\");
}

// Each control or direction character becomes one '?', whatever its UTF-8 length: in the C1 case
// U+009B takes two bytes, 0xC2 0x9B, but shows as a single '?'.
INSTANTIATE_TEST_SUITE_P(Names, CliInertTextTest,
                         ::testing::Values(InertCase{u"\x1b[2Jx\ny", "\x1b[2Jx\ny",
                                                     "?[2Jx?y"},  // C0
                                           InertCase{u"\x9b"
                                                     u"2J\x9d"
                                                     u"0;t",
                                                     "\xc2\x9b"
                                                     "2J\xc2\x9d"
                                                     "0;t",
                                                     "?2J?0;t"},  // C1
                                           InertCase{u"\x202e"
                                                     u"gpj.exe",
                                                     "\xe2\x80\xae"
                                                     "gpj.exe",
                                                     "?gpj.exe"},
                                           InertCase{u"a\x2066"
                                                     u"b\x2069",
                                                     "a\xe2\x81\xa6"
                                                     "b\xe2\x81\xa9",
                                                     "a?b?"}));

// Excluding "two*" leaves one record selected; both records are still listed, with "selected"
// telling them apart.
TEST_F(CliTest, JsonListing) {
  const auto package = Package("a.cil", TwoClips());
  const auto lines = JsonLines(Cli({"-l", "--json", "-x", "two*", package}).out);
  ASSERT_EQ(lines.size(), 3u);
  // The first record starts at offset 0; "outputName" is the stored name without its folder part.
  EXPECT_EQ(lines[0], (nlohmann::json{{"type", "record"},
                                      {"schema", 1},
                                      {"package", package},
                                      {"offset", 0},
                                      {"recordPosition", 20},
                                      {"dataSize", 1},
                                      {"storedName", "Clips\\one.wmf"},
                                      {"outputName", "one.wmf"},
                                      {"contentType", "data"},
                                      {"selected", true}}));
  EXPECT_EQ(lines[1]["offset"], 60);
  EXPECT_EQ(lines[1]["selected"], false);
  // The summary counts only the selected records and their data: 1 record of 1 byte, not the two
  // listed.
  EXPECT_EQ(lines[2], (nlohmann::json{{"type", "summary"},
                                      {"schema", 1},
                                      {"package", package},
                                      {"records", 1},
                                      {"dataSize", 1}}));
}

// An existing two.wmf forces the rename policy to pick a new name; the ".txt" record is excluded;
// a missing package follows the good one.
TEST_F(CliTest, JsonExtractionIsAManifestWithDigests) {
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "out" / "two.wmf") << "old";
  const auto good = Package("a.cil", TwoClips().Record(u"left out.txt", "-"));
  const auto result =
      Cli({"--json", "-o", "out", "--on-conflict", "rename", "-x", "*.txt", good, "nope.cil"});
  // The missing package makes the exit code 1 even though the first package succeeded.
  EXPECT_EQ(result.exitCode, 1);
  const auto lines = JsonLines(result.out);
  // Two files, one left-out record, the good package's summary and one error line for the missing
  // package.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["type"], "file");
  EXPECT_EQ(lines[0]["sha256"], "6b86b273ff34fce19d6b804eff5a3f5747ada4eaa22f1d49c01e52ddb7875b4b");
  EXPECT_EQ(lines[1]["type"], "file");
  // "rename" adds " (1)" before the extension, leaving the existing file alone.
  EXPECT_EQ(lines[1]["outputName"], "two (1).wmf");
  // Paths are built with the platform's separator, so the expected text is made the same way.
  EXPECT_EQ(lines[1]["path"], Utf8FromPath(std::filesystem::path("out") / "two (1).wmf"));
  EXPECT_EQ(lines[1]["sha256"], "785f3ec7eb32f30b90cd0fcf3657d388b5ff4297f2f9716ff66e9b69c05ddd09");
  EXPECT_EQ(lines[2]["type"], "leftOut");
  EXPECT_EQ(lines[2]["outputName"], "left out.txt");
  // The summary's "files" counts written files only, not the left-out record.
  EXPECT_EQ(lines[3],
            (nlohmann::json{{"type", "summary"}, {"schema", 1}, {"package", good}, {"files", 2}}));
  EXPECT_EQ(lines[4]["type"], "error");
  EXPECT_EQ(lines[4]["message"], "Cannot open file nope.cil");
  // The system's reason is a separate field, so "message" can be compared exactly.
  EXPECT_TRUE(lines[4].contains("reason"));
  // Every kind of line, errors included, carries schema 1.
  for (const auto& line : lines) {
    EXPECT_EQ(line["schema"], 1) << line;
  }
}

// The file left in place under "skip" gets its own "skipped" line naming its path, without a
// digest, since nothing was written.
TEST_F(CliTest, JsonNamesAFileThatWasLeftBecauseItExists) {
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "out" / "two.wmf") << "old";
  const auto package = Package("a.cil", TwoClips());
  const auto lines = JsonLines(Cli({"--json", "-o", "out", "--on-conflict", "skip", package}).out);
  // Written one.wmf, skipped two.wmf, and the summary.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["type"], "skipped");
  EXPECT_EQ(lines[1]["path"], Utf8FromPath(std::filesystem::path("out") / "two.wmf"));
  EXPECT_FALSE(lines[1].contains("sha256"));
}

// An absolute output folder gives absolute paths; the package's own folder,
// as given, relative ones.
TEST_F(CliTest, JsonPathsStartWithTheOutputFolderAsGiven) {
  const testing::TempFolder out;
  const auto package = Package("a.cil", PackageBuilder().Record(u"one.wmf", "1"));
  // The output folder given as an absolute path, so the JSON path must be absolute too.
  const auto absolute = JsonLines(Cli({"--json", "-o", Utf8FromPath(out.Path()), package}).out);
  ASSERT_EQ(absolute.size(), 2u);
  // (Compared as paths: the Windows test runner passes the folder on with
  // its separators doubled, which name the same folder.)
  EXPECT_EQ(PathFromUtf8(absolute[0]["path"]).lexically_normal(),
            (out.Path() / "one.wmf").lexically_normal());
  // With no -o, files go next to the package and paths start with "pkgs", as given on the command
  // line.
  const auto nextToIt = JsonLines(Cli({"--json", package}).out);
  ASSERT_EQ(nextToIt.size(), 2u);
  EXPECT_EQ(nextToIt[0]["path"], Utf8FromPath(std::filesystem::path("pkgs") / "one.wmf"));
  // The path from JSON, taken relative to the working folder, leads to the written file.
  EXPECT_EQ(testing::ReadWholeFile(work / PathFromUtf8(nextToIt[0]["path"])), "1");
}

#ifndef _WIN32
// The manifest is the list sha256sum checks: each file at its path, with -d
// and two packages of one name, whose second folder is "g (1)".
TEST_F(CliTest, JsonManifestPassesSha256sum) {
  // Two packages both named g.cil, in different folders; with -d the second must get its own
  // subfolder.
  const auto first =
      Package("cd1/g.cil", PackageBuilder().Record(u"a.txt", "one").Record(u"b c", "2"));
  const auto second = Package("cd2/g.cil", PackageBuilder().Record(u"a.txt", "two"));
  const auto result = Cli({"--json", "-d", "-o", "out", first, second});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::ofstream sums(work / "sums");
  std::set<std::string> paths;
  for (const auto& line : JsonLines(result.out)) {
    if (line["type"] == "file") {
      // Two spaces between digest and path is the layout sha256sum -c reads.
      sums << line["sha256"].get<std::string>() << "  " << line["path"].get<std::string>() << "\n";
      paths.insert(line["path"]);
    }
  }
  sums.close();
  // Paths stay relative to the working folder, where sha256sum runs, and keep the space in "b c"
  // and in "g (1)" as they are.
  EXPECT_EQ(paths, (std::set<std::string>{"out/g/a.txt", "out/g/b c", "out/g (1)/a.txt"}));
  const auto check =
      testing::RunProgram("/usr/bin/sha256sum", {"-c", "--strict", "sums"}, work.Path());
  // --strict makes sha256sum fail on any badly formatted line, so the whole manifest must be in
  // its format.
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  // A wrong digest fails the check: the test sees what sha256sum says.
  std::ofstream(work / "out/g (1)/a.txt") << "changed";
  EXPECT_NE(testing::RunProgram("/usr/bin/sha256sum", {"-c", "sums"}, work.Path()).exitCode, 0);
}

// Decodes standard Base64, used only to read the "bytes" fields below.
std::string FromBase64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  // Bits not yet written out; each character adds six of them at the low end.
  std::uint32_t group = 0;
  int bits = 0;
  for (const char c : text) {
    // Padding ends the data; anything after it is ignored.
    if (c == '=') break;
    group = (group << 6) | static_cast<std::uint32_t>(alphabet.find(c));
    bits += 6;
    // Once eight bits are waiting, the top eight of them are one byte: after two characters 12
    // bits wait, one byte is taken and 4 remain for the next character.
    if (bits >= 8) {
      bits -= 8;
      bytes.push_back(static_cast<char>((group >> bits) & 0xFF));
    }
  }
  return bytes;
}

// A package named in Latin-1 (any bytes on a POSIX command line) is carried
// exactly, as Base64 beside the form a terminal shows; so is the path of a
// file in the subfolder named after it.
TEST_F(CliTest, JsonCarriesNamesThatAreNotUtf8AsBytes) {
  // These bytes are not valid UTF-8, so the JSON cannot carry them as a plain string.
  const std::string latin1 = "caf\xe9 \xbd";
  Package(latin1 + ".cil", PackageBuilder().Record(u"a.txt", "x").Record(u"\u00e9t\u00e9", "y"));
  const std::string package = "pkgs/" + latin1 + ".cil";
  const auto lines = JsonLines(Cli({"--json", "-d", "-o", "out", package}).out);
  ASSERT_EQ(lines.size(), 3u);
  // "text" is the terminal form, each byte that is not UTF-8 shown as '?'; "bytes" is the Base64
  // of the exact bytes.
  EXPECT_EQ(lines[0]["package"]["text"], "pkgs/caf? ?.cil");
  EXPECT_EQ(FromBase64(lines[0]["package"]["bytes"]), package);
  EXPECT_EQ(lines[0]["package"]["bytes"], "cGtncy9jYWbpIL0uY2ls");
  // The written file's path is also carried as bytes, since the subfolder is named after the
  // package and has the same bytes in it.
  const std::string path = FromBase64(lines[0]["path"]["bytes"]);
  EXPECT_EQ(path, "out/" + latin1 + "/a.txt");
  // The decoded path, taken relative to the working folder, leads to the written file.
  EXPECT_EQ(testing::ReadWholeFile(work / path), "x");
  // A name that is UTF-8 stays a plain string.
  EXPECT_EQ(lines[1]["outputName"], "\u00e9t\u00e9");
  // The summary names the package with the same bytes as the file line.
  EXPECT_EQ(lines[2]["package"]["bytes"], lines[0]["package"]["bytes"]);
}
#endif

#ifdef _WIN32
// A record named as the short name of a file in the output folder fails as
// one named after a package of the run does, and the file stays. (What each
// policy does with it is the engine's, tested there.)
TEST_F(CliTest, RecordNamedAsAnotherFilesShortNameIsRefused) {
  // A file with a long name already in the output folder; the system may give it a short name as
  // well.
  std::filesystem::create_directories(work / "out");
  const std::filesystem::path user = work / "out" / "my important document.wmf";
  std::ofstream(user) << "user's file";
  const std::string shortName = testing::ShortNameOf(user).string();
  // The test needs a short name; some file systems give none.
  if (shortName.empty()) {
    GTEST_SKIP() << "the file system here gives files no short names";
  }
  // Checks that the short name really leads to the user's file before the run.
  ASSERT_TRUE(std::filesystem::equivalent(work / "out" / shortName, user));
  const auto package =
      Package("a.cil", PackageBuilder().Record(u"ok.wmf", "1").Record(AsciiUnits(shortName), "x"));
  const auto result = Cli({"-q", "-o", "out", package});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("a.cil: Cannot create file " + shortName), std::string::npos)
      << result.err;
  // The user's file keeps its content, and the good record is written beside it.
  EXPECT_EQ(FilesIn(work / "out"),
            (Files{{"my important document.wmf", "user's file"}, {"ok.wmf", "1"}}));
}
#endif

// -v names each written file with its size, then the usual "Done." line.
TEST_F(CliTest, VerboseNamesEachWrittenFile) {
  const auto result = Cli({"-v", "-o", "out", Package("a.cil", TwoClips())});
  const auto shown = [](const char* name) {
    return Utf8FromPath(std::filesystem::path("out") / name);
  };
  // The size is "1 byte" in the singular and "2 bytes" in the plural.
  EXPECT_EQ(result.out, "written: " + shown("one.wmf") + " (1 byte)\nwritten: " + shown("two.wmf") +
                            " (2 bytes)\nDone. 2 files.\n");
}

// Only the names are the CLI's to parse; what each policy does to the files
// is the engine's, tested there.
TEST_F(CliTest, ConflictPolicyNamesReachTheRun) {
  // For each policy, the content one.wmf keeps when the package's one.wmf is written over an
  // existing "old".
  const std::map<std::string, std::string> expected{
      {"overwrite", "new"}, {"skip", "old"}, {"rename", "old"}};
  for (const auto& [policy, kept] : expected) {
    // A fresh output folder each time, so one policy's result does not affect the next.
    const testing::TempFolder out;
    std::ofstream(out / "one.wmf") << "old";
    const auto package = Package("a.cil", PackageBuilder().Record(u"one.wmf", "new"));
    Cli({"--on-conflict", policy, "-o", Utf8FromPath(out.Path()), package});
    EXPECT_EQ(testing::ReadWholeFile(out / "one.wmf"), kept) << policy;
    // Only rename makes a second file, "one (1).wmf", beside the old one.
    EXPECT_EQ(std::filesystem::exists(out / "one (1).wmf"), policy == "rename") << policy;
  }
}

// The arguments, the exit code and the expected start of stdout and of stderr; an empty
// expectation matches anything.
struct UsageCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string out;  // its start
  std::string err;  // the message between the prefix and the hint, or all of it

  friend void PrintTo(const UsageCase& c, std::ostream* os) {
    for (const auto& argument : c.arguments) *os << argument << ' ';
  }
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExitCodesAndMessages) {
  const auto result = Cli(GetParam().arguments);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_EQ(result.out.substr(0, GetParam().out.size()), GetParam().out);
  // Exit code 2 means a usage error, whose stderr must be exactly the prefix, the message and the
  // help hint; other codes are checked by their start only.
  if (GetParam().exitCode == 2) {
    EXPECT_EQ(result.err, "korvalin-cli: " + GetParam().err + "\nTry 'korvalin-cli --help'.\n");
  } else {
    EXPECT_EQ(result.err.substr(0, GetParam().err.size()), GetParam().err);
  }
}

// Usage errors exit 2 before any package is read, so "a.cil" need not exist; runs that fail on a
// package exit 1.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        UsageCase{{"--version"}, 0, "korvalin-cli " KORVALIN_VERSION "\n", ""},
        UsageCase{{"--help"}, 0, "Usage: korvalin-cli [options] PACKAGE...\n", ""},
        UsageCase{{}, 2, "", "PACKAGE is required"},
        UsageCase{{"--on-conflict", "ask", "a.cil"},
                  2,
                  "",
                  "--on-conflict: 'ask' is none of overwrite, skip, rename"},
        UsageCase{{"--on-conflict", "2", "a.cil"},
                  2,
                  "",
                  "--on-conflict: '2' is none of overwrite, skip, rename"},
        UsageCase{{"-o", "", "a.cil"}, 2, "", "--output: the folder name is empty"},
        UsageCase{{"-j", "0", "a.cil"}, 2, "", "--jobs: '0' is not a number from 1 to 256"},
        UsageCase{{"--max-output-ratio", "-1", "a.cil"},
                  2,
                  "",
                  "--max-output-ratio: '-1' is not a whole number"},
        UsageCase{{"--no-such-option", "a.cil"}, 2, "", "unknown option --no-such-option"},
        UsageCase{{"--ver"}, 2, "", "unknown option --ver (did you mean --verbose or --version?)"},
        UsageCase{{"--out=x", "a.cil"}, 2, "", "unknown option --out (did you mean --output?)"},
        UsageCase{{"--o", "a.cil"},
                  2,
                  "",
                  "unknown option --o (did you mean --on-conflict, --open or --output?)"},
        UsageCase{{"-o", "out", "--", "--ver"}, 1, "", "korvalin-cli: --ver: Cannot open file"},
        UsageCase{{"-"}, 2, "", "a package from standard input has no folder: give -o DIR"},
        UsageCase{{"-l", "-", "-"}, 2, "", "standard input (\"-\") can be read only once"},
        UsageCase{{"-p", "--json", "a.cil"},
                  2,
                  "",
                  "--to-stdout writes the data alone: no --json or --verbose with it"},
        UsageCase{{"--convert", "png", "a.cil"},
                  2,
                  "",
                  "--convert: 'png' is not a format it writes (only svg)"},
        UsageCase{{"-l", "--gallery", "a.cil"},
                  2,
                  "",
                  "--list writes nothing: no --convert or --gallery with it"},
        UsageCase{{"-p", "--gallery", "a.cil"},
                  2,
                  "",
                  "--to-stdout writes the data alone: no --gallery with it"},
        UsageCase{{"--convert", "svg", "--open", "a.cil"},
                  2,
                  "",
                  "--open opens the gallery page: give --gallery with it"},
        UsageCase{{"-q", "missing.cil"}, 1, "", "korvalin-cli: missing.cil: Cannot open file "}));

// Splits the help text into lines and checks each against an 80-column terminal.
TEST_F(CliTest, HelpFitsEightyColumnsAndShowsNoInternals) {
  const auto help = Cli({"--help"}).out;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  // Each long option must appear somewhere in the help.
  for (const char* option : {"--output", "--subfolders", "--recursive", "--list", "--json",
                             "--include", "--exclude", "--to-stdout", "--force", "--verbose",
                             "--on-conflict", "--max-output-ratio", "--jobs", "--quiet"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // Neither "->" nor '{' may appear anywhere in the help text.
  EXPECT_EQ(help.find("->"), std::string::npos);
  EXPECT_EQ(help.find('{'), std::string::npos);
}

// The selection options for a run and the data it must print, one letter per selected record.
struct SelectionCase {
  std::vector<std::string> patterns;
  std::string out;

  friend void PrintTo(const SelectionCase& c, std::ostream* os) {
    for (const auto& pattern : c.patterns) *os << pattern << ' ';
  }
};

class CliSelectionTest : public CliTest, public ::testing::WithParamInterface<SelectionCase> {};

// Each record holds one letter, so stdout shows which records were selected and in what order,
// whatever order the patterns come in.
TEST_P(CliSelectionTest, ToStdoutWritesTheSelectedDataInOrder) {
  const auto package = Package("a.cil", PackageBuilder()
                                            .Record(u"a.wmf", "A")
                                            .Record(u"Clips\\b.WMF", "B")
                                            .Record(u"thumb1.wmf", "T")
                                            .Record(u"c.bmp", "C")
                                            .Record(u"\u00e9t\u00e9.bmp", "E")
                                            .Record(u"\u0394elta.gif", "D"));
  // The patterns come after the package on the command line, so options after a package name still
  // apply.
  std::vector<std::string> arguments{"-p", package};
  arguments.insert(arguments.end(), GetParam().patterns.begin(), GetParam().patterns.end());
  const auto result = Cli(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, GetParam().out);
  // -p writes to stdout only: nothing is extracted next to the package.
  EXPECT_EQ(FilesIn(work / "pkgs").size(), 1u);
}

// Patterns match the output name, not the stored name: "[ab].*" selects "Clips\b.WMF" as b.WMF.
// Several -i add up ("A.WMF" and "c*" give AC), -x then removes, and letters match in either case.
INSTANTIATE_TEST_SUITE_P(Patterns, CliSelectionTest,
                         ::testing::Values(SelectionCase{{}, "ABTCED"},
                                           SelectionCase{{"-i", "*.wmf"}, "ABT"},
                                           SelectionCase{{"-i", "*.wmf", "-x", "THUMB*"}, "AB"},
                                           SelectionCase{{"--exclude", "*.wmf"}, "CED"},
                                           SelectionCase{{"-i", "[ab].*"}, "AB"},
                                           SelectionCase{{"-i", "?.bmp"}, "C"},
                                           SelectionCase{{"-i", "A.WMF", "--include", "c*"}, "AC"},
                                           SelectionCase{{"-i", "[!a-b]*"}, "TCED"},
                                           // Beyond ASCII: a set or "?" takes one code point, not
                                           // one byte, and letters match in either case.
                                           SelectionCase{{"-i", "[\u00e9]t\u00e9.*"}, "E"},
                                           SelectionCase{{"-i", "?t?.bmp"}, "E"},
                                           SelectionCase{{"-i", "\u00c9T\u00c9.BMP"}, "E"},
                                           SelectionCase{{"-i", "\u03b4*"}, "D"},
                                           SelectionCase{{"-i", "[\u03b1-\u03c9]*"}, "D"},
                                           SelectionCase{{"-x", "[!a-z]*"}, "ABTC"}));

// Excluding "one*" leaves one file, and "Done." counts just that one.
TEST_F(CliTest, SelectionCountsOnlyWhatItWrites) {
  const auto result = Cli({"-o", "out", "-x", "one*", Package("a.cil", TwoClips())});
  EXPECT_EQ(result.out, "Done. 1 files.\n");
  EXPECT_EQ(FilesIn(work / "out"), (Files{{"two.wmf", "22"}}));
}

// A record left out by the selection is not written, so a name that could
// not be written does not stop the run.
TEST_F(CliTest, SelectionPassesOverRecordsWithUnusableNames) {
  // The record named "\" has no usable file name; since "*.gif" does not select it, the run does
  // not fail on it.
  const auto result =
      Cli({"-o", "out", "-i", "*.gif",
           Package("a.cil", PackageBuilder().Record(u"\\", "x").Record(u"b.gif", "g"))});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Done. 1 files.\n");
  EXPECT_EQ(FilesIn(work / "out"), (Files{{"b.gif", "g"}}));
}

// -r finds packages by their .cil extension in any case, so A.CIL is found and notes.txt is not,
// although it holds a package.
TEST_F(CliTest, RecursiveFindsPackagesAndSubfoldersKeepThemApart) {
  Package("x/a.cil", PackageBuilder().Record(u"same.wmf", "x"));
  Package("y/A.CIL", PackageBuilder().Record(u"same.wmf", "y"));
  Package("y/notes.txt", PackageBuilder().Record(u"no.wmf", "n"));
  // With -d under -o, each package's subfolder keeps the folder it was found in, out/x/a and
  // out/y/A, so the two same.wmf files do not meet.
  const auto result = Cli({"-r", "-d", "-q", "-o", "out", "pkgs"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(FilesIn(work / "out/x/a"), (Files{{"same.wmf", "x"}}));
  EXPECT_EQ(FilesIn(work / "out/y/A"), (Files{{"same.wmf", "y"}}));
  EXPECT_FALSE(std::filesystem::exists(work / "out/y/notes"));
  // Without -o each package's folder is next to it.
  Cli({"-d", "-q", "pkgs/x/a.cil"});
  // The same package without -o extracts into a subfolder beside itself.
  EXPECT_EQ(FilesIn(work / "pkgs/x/a"), (Files{{"same.wmf", "x"}}));
}

// Options a run of two packages is given, before the packages.
struct RunCase {
  std::string label;
  std::vector<std::string> arguments;

  friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.label; }
};

// Turns a label into a test name; spaces are not allowed in parameterized test names.
std::string RunCaseName(const ::testing::TestParamInfo<RunCase>& test) {
  return std::regex_replace(test.param.label, std::regex(" "), "_");
}

// Run once after the other and once with two jobs, which may finish in either order.
class CliNamesakeTest : public CliTest, public ::testing::WithParamInterface<RunCase> {};

// Two packages of one name from different folders (two discs' gallery.cil)
// do not share a subfolder: the second would replace the first one's files
// of the same name without a word. The second gets "gallery (1)", whichever
// package finishes first.
TEST_P(CliNamesakeTest, SubfoldersKeepPackagesOfOneNameApart) {
  // Both packages are named gallery.cil and hold star.wmf, each with its disc's name as data.
  const auto first = Package("cd1/gallery.cil", PackageBuilder().Record(u"star.wmf", "cd1"));
  const auto second = Package("cd2/gallery.cil", PackageBuilder().Record(u"star.wmf", "cd2"));
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.end(), {"-d", "-q", "-o", "out", first, second});
  const auto result = Cli(arguments);

  // Every file's content under out, wherever -d put it: both contents must appear once each, so
  // neither replaced the other.
  std::multiset<std::string> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(work / "out")) {
    if (entry.is_regular_file()) {
      written.insert(testing::ReadWholeFile(entry.path()));
    }
  }
  EXPECT_EQ(written.count("cd1"), 1u) << result.err;
  EXPECT_EQ(written.count("cd2"), 1u) << result.err;
  EXPECT_EQ(result.exitCode, 0);
  // The first package on the command line gets the plain name even with two jobs.
  EXPECT_EQ(testing::ReadWholeFile(work / "out/gallery/star.wmf"), "cd1");
  EXPECT_EQ(testing::ReadWholeFile(work / "out/gallery (1)/star.wmf"), "cd2");
}

// Names that differ in case beyond ASCII are one folder on Windows: the
// second package gets a numbered one there and everywhere.
TEST_P(CliNamesakeTest, CaseBeyondAsciiDoesNotTellSubfoldersApart) {
  // The two names differ only in the case of a letter outside ASCII.
  const std::string first = "cd1/\xC3\x89t\xC3\xA9.cil";   // Été.cil
  const std::string second = "cd2/\xC3\xA9t\xC3\xA9.cil";  // été.cil
  for (const std::string& package : {first, second}) {
    // The first three characters are the folder, "cd1" or "cd2", also used as the record's data to
    // tell the packages apart.
    std::filesystem::create_directories(work / package.substr(0, 3));
    PackageBuilder().Record(u"s.wmf", package.substr(0, 3)).WriteTo(work / PathFromUtf8(package));
  }
  std::vector<std::string> arguments = GetParam().arguments;
  arguments.insert(arguments.end(), {"-d", "-q", "-o", "out", first, second});
  const auto result = Cli(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The first keeps its name, the second gets " (1)" after the first's spelling of the name.
  EXPECT_EQ(FilesIn(work / PathFromUtf8("out/\xC3\x89t\xC3\xA9")), (Files{{"s.wmf", "cd1"}}));
  EXPECT_EQ(FilesIn(work / PathFromUtf8("out/\xC3\xA9t\xC3\xA9 (1)")), (Files{{"s.wmf", "cd2"}}));
}

// The same tests with one job and with two.
INSTANTIATE_TEST_SUITE_P(Runs, CliNamesakeTest,
                         ::testing::Values(RunCase{"one after the other", {}},
                                           RunCase{"side by side", {"-j", "2"}}),
                         RunCaseName);

// A package's subfolder stays inside the output folder: not its parent by a
// name like "...cil", not elsewhere through a link in its place.
TEST_F(CliTest, SubfoldersNeverLeadOutOfTheOutputFolder) {
  // Package "...cil" has the stem "..", which as a subfolder name would lead to the output
  // folder's parent.
  const std::string dots = Package("...cil", TwoClips());
  const std::string linked = Package("linked.cil", TwoClips());
  std::filesystem::create_directories(work / "out");
  std::filesystem::create_directories(work / "elsewhere");
  // Where the system has no symbolic links (wine), the name case alone.
  std::error_code noLinks;
  // A link at out/linked, where -d would put linked.cil's files, leading to a folder beside out.
  std::filesystem::create_directory_symlink("../elsewhere", work / "out/linked", noLinks);

  // Without links only the ".." package runs; with links both run.
  const auto result =
      noLinks ? Cli({"-d", "-q", "-o", "out", dots}) : Cli({"-d", "-q", "-o", "out", dots, linked});
  EXPECT_EQ(result.exitCode, 1);
  // The ".." subfolder is refused by name before anything is written.
  EXPECT_NE(result.err.find("...cil: Cannot create file ..: no subfolder can be named after"),
            std::string::npos)
      << result.err;
  // The link case fails only when the link was made.
  if (!noLinks) {
    EXPECT_NE(result.err.find("linked.cil: Cannot create file out/linked"), std::string::npos)
        << result.err;
  }
  // Nothing is written to the working folder, the parent the ".." name would lead to.
  EXPECT_TRUE(FilesIn(work.Path()).empty());
  // Nothing reaches the link's target either.
  EXPECT_TRUE(FilesIn(work / "elsewhere").empty());
}

// With -r, the folders between the output folder and a package's subfolder
// come from where the package was found; a link at any of them would lead
// out of the output folder just as one at the subfolder itself.
TEST_F(CliTest, RecursiveSubfoldersNeverLeadOutThroughALink) {
  // With -r, the package found in pkgs/deep would get the subfolder out/deep/a.
  Package("deep/a.cil", TwoClips());
  std::filesystem::create_directories(work / "out");
  std::filesystem::create_directories(work / "elsewhere");
  std::error_code noLinks;
  // A link at out/deep, the folder between out and the package's subfolder.
  std::filesystem::create_directory_symlink("../elsewhere", work / "out/deep", noLinks);
  if (noLinks) {
    GTEST_SKIP() << "no symbolic links here";
  }

  const auto result = Cli({"-r", "-d", "-q", "-o", "out", "pkgs"});
  EXPECT_EQ(result.exitCode, 1);
  // The run fails on the linked folder and names it.
  EXPECT_NE(result.err.find("a.cil: Cannot create file out/deep"), std::string::npos) << result.err;
  // The link's target stays empty.
  EXPECT_TRUE(std::filesystem::is_empty(work / "elsewhere"));
}

// The same sibling check run one after the other, side by side and with packages found by -r.
class CliSiblingPackageTest : public CliTest, public ::testing::WithParamInterface<RunCase> {};

// A record named after another package of the same run is refused as one
// named after its own package is: otherwise the first package replaces the
// second before it is read, or while it is.
TEST_P(CliSiblingPackageTest, NoPackageOfTheRunIsReplaced) {
  // The first package holds a record named b.cil, the same as the second package, and there is no
  // -o, so it would be written beside it in pkgs.
  const auto first = Package("a.cil", PackageBuilder().Record(u"b.cil", "not a package"));
  const auto second = Package("b.cil", PackageBuilder().Record(u"clip.wmf", "b's clip"));
  // The second package's bytes before the run, to show afterwards that they were not replaced.
  const std::string before = testing::ReadWholeFile(work / second);
  std::vector<std::string> arguments = GetParam().arguments;
  // The "found in a folder" case already names pkgs for -r, so the two packages are added only to
  // the others.
  if (arguments.back() != "pkgs") {
    arguments.insert(arguments.end(), {first, second});
  }

  const auto result = Cli(arguments);
  EXPECT_EQ(testing::ReadWholeFile(work / second), before);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("a.cil: Cannot create file b.cil"), std::string::npos) << result.err;
  // The second package still extracts its own record beside itself, so it was read as it was.
  EXPECT_EQ(FilesIn(work / "pkgs")["clip.wmf"], "b's clip");
}

INSTANTIATE_TEST_SUITE_P(Runs, CliSiblingPackageTest,
                         ::testing::Values(RunCase{"one after the other", {"-q"}},
                                           RunCase{"side by side", {"-q", "-j", "2"}},
                                           RunCase{"found in a folder", {"-q", "-r", "pkgs"}}),
                         RunCaseName);

// Six packages of growing size, p0 with 1 record up to p5 with 201, so with two jobs they finish
// out of order.
TEST_F(CliTest, ParallelJobsPrintWhatOneJobPrints) {
  std::vector<std::string> packages;
  for (int i = 0; i < 6; ++i) {
    const std::string stem = "p" + std::to_string(i);
    PackageBuilder package;
    // Record r holds r bytes, so p5's records run from 0 up to 200 bytes of data.
    for (int record = 0; record <= i * 40; ++record) {
      package.Record(AsciiUnits(stem + "_" + std::to_string(record) + ".wmf"),
                     std::string(static_cast<std::size_t>(record), 'd'));
    }
    packages.push_back(Package(stem + ".cil", package));
  }
  // A missing package in third place makes both runs fail the same way, exit 1.
  packages.insert(packages.begin() + 2, "pkgs/missing.cil");
  // The same comparison for JSON, verbose and listing output.
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"--json"}, {"-v"}, {"-l"}}) {
    std::filesystem::remove_all(work / "one");
    std::filesystem::remove_all(work / "two");
    // Separate output folders so the two runs write apart; "skip" leaves any name clash to the
    // same result in each.
    std::vector<std::string> one{"-j", "1", "--on-conflict", "skip", "-o", "one"};
    std::vector<std::string> two{"-j", "2", "--on-conflict", "skip", "-o", "two"};
    for (auto* arguments : {&one, &two}) {
      // Same mode and same packages for both runs, in the same order.
      arguments->insert(arguments->end(), mode.begin(), mode.end());
      arguments->insert(arguments->end(), packages.begin(), packages.end());
    }
    const auto sequential = Cli(one);
    const auto parallel = Cli(two);
    EXPECT_EQ(parallel.exitCode, 1);
    EXPECT_EQ(parallel.exitCode, sequential.exitCode);
    // Paths in stdout name the output folder, so "two" is replaced by "one" before comparing.
    EXPECT_EQ(std::regex_replace(parallel.out, std::regex("two"), "one"), sequential.out);
    EXPECT_EQ(parallel.err, sequential.err);
    // A listing writes no files, so only the other modes compare folders.
    if (mode[0] != "-l") {
      EXPECT_EQ(FilesIn(work / "one"), FilesIn(work / "two"));
    }
  }
}

// Record data of a kind and the type name the CLI must report for it.
struct ContentCase {
  std::string type;
  std::string data;

  friend void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.type; }
};

class CliContentTypeTest : public CliTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(CliContentTypeTest, ListAndJsonShowTheDetectedType) {
  // The package's one record holds the case's bytes; its type is detected from the data, not from
  // the name "clip".
  const auto package = Package("a.cil", PackageBuilder().Record(u"clip", GetParam().data));
  const auto lines = JsonLines(Cli({"-l", "--json", package}).out);
  // One record line and one summary line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["contentType"], GetParam().type);
  const auto text = Cli({"-l", package}).out;
  // In the text listing the type stands between column spaces.
  EXPECT_NE(text.find("  " + GetParam().type + " "), std::string::npos) << text;
}

// Writes a 16-bit value low byte first: Le16(0x1234) gives the bytes 0x34, 0x12.
std::string Le16(unsigned value) { return {char(value & 0xFF), char(value >> 8)}; }
// Two Le16 halves, low half first, make four bytes low byte first.
std::string Le32(unsigned value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }

// Each case builds just the start of a file of its type; the last case is plain text, which is
// reported as "data". Hyphens become underscores in test names.
INSTANTIATE_TEST_SUITE_P(
    Types, CliContentTypeTest,
    ::testing::Values(
        ContentCase{"wmf-placeable", "\xD7\xCD\xC6\x9A" + std::string(18, '\0')},
        ContentCase{"wmf", Le16(1) + Le16(9) + Le16(0x300) + Le32(100)},
        ContentCase{"emf", Le32(1) + Le32(108) + std::string(32, '\0') + " EMF" + Le32(0x10000)},
        ContentCase{"bmp", "BM" + Le32(66) + Le32(0) + Le32(54) + Le32(40) + Le32(1) + Le32(1) +
                               Le16(1) + Le16(24)},
        ContentCase{"dib", Le32(40) + Le32(1) + Le32(1) + Le16(1) + Le16(24) + Le32(0)},
        ContentCase{"gif", "GIF89a" + Le16(1) + Le16(1)}, ContentCase{"jpeg", "\xFF\xD8\xFF\xE0"},
        ContentCase{"png", "\x89PNG\r\n\x1A\n" + Le32(0)},
        ContentCase{"tiff", std::string("II*\0", 4) + Le32(8)},
        ContentCase{"wav", "RIFF" + Le32(36) + "WAVEfmt "},
        ContentCase{"avi", "RIFF" + Le32(36) + "AVI LIST"},
        ContentCase{"riff", "RIFF" + Le32(36) + "ACONanih"},
        ContentCase{"midi", "MThd" + std::string("\0\0\0\6", 4)},
        ContentCase{"data", "plain text, not a picture"}),
    [](const auto& test) { return std::regex_replace(test.param.type, std::regex("-"), "_"); });

// -q prints nothing to stdout or stderr when the run succeeds, not even "Done."
TEST_F(CliTest, QuietPrintsNothingOnSuccess) {
  const auto result = Cli({"-q", Package("a.cil", TwoClips())});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace korvalin
