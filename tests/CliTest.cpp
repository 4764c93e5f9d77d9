// korvalin-cli run as a user runs it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "PackageBuilder.h"
#include "RunProgram.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

using testing::FilesIn;
using Files = std::map<std::string, std::string>;

// Each test gets a fresh work folder, removed afterwards, and runs the program with that folder as
// its working directory, so relative paths in arguments and messages start there.
class CliTest : public ::testing::Test {
 protected:
  testing::ProgramResult Cli(const std::vector<std::string>& arguments) {
    return testing::RunProgram(KORVALIN_CLI, arguments, work.Path());
  }

  // A package in the folder `pkgs`, named `name`.
  std::string Package(const std::string& name, const PackageBuilder& package) {
    // A folder that is already there is no error, so several packages can share it.
    std::filesystem::create_directories(work / "pkgs");
    package.WriteTo(work / "pkgs" / name);
    // This relative path is what the program is given and what its messages print.
    return "pkgs/" + name;
  }

  // The first stored name has a folder part that the output name drops, and seven fill bytes lie
  // between the two records.
  static PackageBuilder TwoClips() {
    return PackageBuilder().Record(u"Clips\\one.wmf", "1").Fill(7, 'x').Record(u"two.wmf", "22");
  }

  testing::TempFolder work;
};

TEST_F(CliTest, ExtractsNextToThePackage) {
  const auto result = Cli({Package("a.cil", TwoClips())});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Done. 2 files.\n");
  EXPECT_EQ(result.err, "");  // no progress bar when stderr is not a terminal
  // The package's own bytes are read back for its entry, so the comparison rests on the written
  // files only.
  EXPECT_EQ(
      FilesIn(work / "pkgs"),
      (Files{{"a.cil", FilesIn(work / "pkgs").at("a.cil")}, {"one.wmf", "1"}, {"two.wmf", "22"}}));
}

TEST_F(CliTest, OutputFolderIsCreated) {
  const auto result = Cli({"-o", "out/deeper", Package("a.cil", TwoClips())});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(FilesIn(work / "out/deeper"), (Files{{"one.wmf", "1"}, {"two.wmf", "22"}}));
  // When an output folder is given, nothing but the package stays next to it.
  EXPECT_EQ(FilesIn(work / "pkgs").size(), 1u);
}

TEST_F(CliTest, EachPackageRunsOnItsOwnAndFailuresSetTheExitCode) {
  // The second record's name cannot be created, so bad.cil fails after writing kept.
  const auto bad = Package("bad.cil", PackageBuilder().Record(u"kept", "k").Record(u"C:\\", "x"));
  const auto result = Cli({"-o", "out", Package("a.cil", TwoClips()), "pkgs/missing.cil", bad,
                           Package("b.cil", PackageBuilder().Record(u"b", "b"))});
  // One failing package makes the exit code 1, yet the packages after it still run.
  EXPECT_EQ(result.exitCode, 1);
  // A failed package prints no Done line. Its error goes to stderr, prefixed with the program name
  // and the package path.
  EXPECT_EQ(result.out, "Done. 2 files.\nDone. 1 files.\n");
  EXPECT_EQ(result.err,
            "korvalin-cli: pkgs/missing.cil: Cannot open file pkgs/missing.cil\n"
            "korvalin-cli: pkgs/bad.cil: Cannot create file \n");
  EXPECT_EQ(FilesIn(work / "out"),
            (Files{{"one.wmf", "1"}, {"two.wmf", "22"}, {"kept", "k"}, {"b", "b"}}));
}

TEST_F(CliTest, ListWritesNothing) {
  const auto result = Cli({"--list", Package("a.cil", TwoClips().Record(u"..", ""))});
  EXPECT_EQ(result.exitCode, 0);
  // The columns are the marker offset, the data size, the stored name and the output name. A
  // record without a valid name is still listed and counted.
  EXPECT_EQ(result.out,
            "           0          1  Clips\\one.wmf  ->  one.wmf\n"
            "          60          2  two.wmf  ->  two.wmf\n"
            "         102          0  ..  ->  (no valid file name)\n"
            "3 records.\n");
  EXPECT_EQ(FilesIn(work / "pkgs").size(), 1u);
}

TEST_F(CliTest, ListDoesNotPassControlCharactersToTheTerminal) {
  const auto result = Cli({"-l", Package("a.cil", PackageBuilder().Record(u"\x1b[2Jx\ny", ""))});
#ifdef _WIN32
  const std::string outputName = "(no valid file name)";  // Windows holds no such name
#else
  // Control characters show as "?", in the stored name and in the output name alike.
  const std::string outputName = "?[2Jx?y";
#endif
  EXPECT_EQ(result.out, "           0          0  ?[2Jx?y  ->  " + outputName + "\n1 records.\n");
}

// Each output line is one JSON object, and a line that does not parse throws and fails the test.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

TEST_F(CliTest, JsonListing) {
  const auto package = Package("a.cil", TwoClips());
  const auto lines = JsonLines(Cli({"-l", "--json", package}).out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (nlohmann::json{{"package", package},
                                      {"offset", 0},
                                      {"recordPosition", 20},
                                      {"dataSize", 1},
                                      {"storedName", "Clips\\one.wmf"},
                                      {"outputName", "one.wmf"}}));
  EXPECT_EQ(lines[1]["offset"], 60);
  // The last line sums up the package with its record count.
  EXPECT_EQ(lines[2], (nlohmann::json{{"package", package}, {"records", 2}}));
}

TEST_F(CliTest, JsonExtractionReportsWrittenNamesAndErrors) {
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "out" / "two.wmf") << "old";
  const auto good = Package("a.cil", TwoClips());
  // An existing two.wmf makes rename pick "two (1).wmf". The missing package is reported both in
  // JSON and on stderr.
  const auto result = Cli({"--json", "-o", "out", "--on-conflict", "rename", good, "nope.cil"});
  EXPECT_EQ(result.exitCode, 1);
  const auto lines = JsonLines(result.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1]["outputName"], "two (1).wmf");
  EXPECT_EQ(lines[1]["written"], true);
  EXPECT_EQ(lines[2], (nlohmann::json{{"package", good}, {"files", 2}}));
  EXPECT_EQ(lines[3],
            (nlohmann::json{{"package", "nope.cil"}, {"error", "Cannot open file nope.cil"}}));
  EXPECT_EQ(result.err, "korvalin-cli: nope.cil: Cannot open file nope.cil\n");
}

struct ConflictCase {
  std::string policy;
  std::string out;
  Files files;

  friend void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.policy; }
};

class CliConflictTest : public CliTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(CliConflictTest, ExistingFiles) {
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "out" / "one.wmf") << "old";
  const auto package = Package("a.cil", TwoClips().Record(u"two.wmf", "again"));
  const auto result = Cli({"--on-conflict", GetParam().policy, "-o", "out", package});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(FilesIn(work / "out"), GetParam().files);
}

// With skip, one.wmf keeps its old bytes, and the later two.wmf record finds the name taken by the
// earlier one, so only one file counts. "RENAME" shows that the policy name is read without regard
// to case.
INSTANTIATE_TEST_SUITE_P(
    Policies, CliConflictTest,
    ::testing::Values(
        ConflictCase{"overwrite", "Done. 3 files.\n", {{"one.wmf", "1"}, {"two.wmf", "again"}}},
        ConflictCase{"skip", "Done. 1 files.\n", {{"one.wmf", "old"}, {"two.wmf", "22"}}},
        ConflictCase{"RENAME",
                     "Done. 3 files.\n",
                     {{"one.wmf", "old"},
                      {"one (1).wmf", "1"},
                      {"two.wmf", "22"},
                      {"two (1).wmf", "again"}}}));

struct UsageCase {
  std::vector<std::string> arguments;
  int exitCode;
  std::string out;

  friend void PrintTo(const UsageCase& c, std::ostream* os) {
    for (const auto& argument : c.arguments) *os << argument << ' ';
  }
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExitCodes) {
  const auto result = Cli(GetParam().arguments);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  // Only a prefix of stdout is compared, so the help text can grow past its first words.
  EXPECT_EQ(result.out.substr(0, GetParam().out.size()), GetParam().out);
  // Exit code 2 marks a usage error, which must explain itself on stderr.
  if (GetParam().exitCode == 2) {
    EXPECT_NE(result.err, "");
  }
}

// A missing package is a failed run, exit code 1, not a usage error, even with -q.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(UsageCase{{"--version"}, 0, "1.0.0.12\n"},
                      UsageCase{{"--help"}, 0, "Writes out the files embedded"},
                      UsageCase{{}, 2, ""}, UsageCase{{"--on-conflict", "ask", "a.cil"}, 2, ""},
                      UsageCase{{"--no-such-option", "a.cil"}, 2, ""},
                      UsageCase{{"-q", "missing.cil"}, 1, ""}));

TEST_F(CliTest, QuietPrintsNothingOnSuccess) {
  const auto result = Cli({"-q", Package("a.cil", TwoClips())});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace korvalin
