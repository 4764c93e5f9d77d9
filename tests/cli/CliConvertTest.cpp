// SPDX-License-Identifier: MIT
// korvalin-cli --convert svg and --gallery, run as a user runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "DrawingToSvg.h"
#include "MetafileBuilder.h"
#include "PackageBuilder.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "Utf8Path.h"

namespace korvalin {
namespace {

using testing::EmfBuilder;
using testing::WmfBuilder;

constexpr std::uint16_t kWmfRectangle = 0x041B;
constexpr std::uint32_t kEmrRectangle = 43;

std::string Text(const testing::Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::string PlaceableWmf() {
  return Text(WmfBuilder()
                  .Placeable(0, 0, 1000, 500, 1440)
                  .Record(kWmfRectangle, {400, 900, 100, 100})
                  .Build());
}
std::string PlainWmf() {
  return Text(WmfBuilder().Record(kWmfRectangle, {40, 90, 10, 10}).Build());
}
std::string Emf() { return Text(EmfBuilder().Record(kEmrRectangle, {10, 10, 90, 90}).Build()); }
// A WMF header whose first record claims more bytes than the file has.
std::string BrokenWmf() {
  return Text(WmfBuilder().Raw({0xE8, 0x03, 0x00, 0x00, 0x18, 0x04}).Build(false));
}
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0');
const std::string kWav = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(28, '\0');

bool LooksLikeSvg(const std::string& text) {
  return (text.starts_with("<?xml") || text.starts_with("<svg")) &&
         text.find("xmlns=\"http://www.w3.org/2000/svg\"") != std::string::npos &&
         text.find("</svg>") != std::string::npos;
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

class CliConvertTest : public ::testing::Test {
 protected:
  testing::ProgramResult Cli(const std::vector<std::string>& arguments) {
    return testing::RunProgram(KORVALIN_CLI, arguments, work.Path());
  }

  std::string Package(const std::string& name, const PackageBuilder& package) {
    std::filesystem::create_directories(work / "pkgs");
    package.WriteTo(work / "pkgs" / name);
    return "pkgs/" + name;
  }

  // One record of each kind --convert meets.
  static PackageBuilder Mixed() {
    return PackageBuilder()
        .Record(u"placeable.wmf", PlaceableWmf())
        .Record(u"Clips\\plain.wmf", PlainWmf())
        .Record(u"shape.emf", Emf())
        .Record(u"photo.png", kPng)
        .Record(u"broken.wmf", BrokenWmf());
  }

  std::string Read(const std::string& name) const { return testing::ReadWholeFile(work / name); }

  testing::TempFolder work;
};

struct RecordCase {
  std::string file;
  std::string data;
  std::optional<std::string> svg;  // the SVG expected beside it
  std::string warning;             // on standard error, if any

  friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.file; }
};

class CliConvertRecordTest : public CliConvertTest,
                             public ::testing::WithParamInterface<RecordCase> {};

// Every record is written as it is; each drawing gets a well-formed SVG
// beside it; one that cannot be converted is a warning, not a failure.
TEST_P(CliConvertRecordTest, DrawingsGetAnSvgBesideThem) {
  const auto result = Cli({"--convert", "svg", "-o", "out", Package("mixed.cil", Mixed())});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "Done. 5 files.\n");
  EXPECT_NE(result.err.find("Converted 3 of 4 drawings to SVG.\n"), std::string::npos)
      << result.err;
  EXPECT_EQ(Read("out/" + GetParam().file), GetParam().data);
  const std::string stem = GetParam().file.substr(0, GetParam().file.rfind('.'));
  EXPECT_EQ(std::filesystem::exists(work / "out" / (stem + ".svg")), GetParam().svg.has_value());
  if (GetParam().svg) {
    EXPECT_TRUE(LooksLikeSvg(Read("out/" + *GetParam().svg))) << Read("out/" + *GetParam().svg);
  }
  if (!GetParam().warning.empty()) {
    EXPECT_NE(result.err.find(GetParam().warning), std::string::npos) << result.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Records, CliConvertRecordTest,
    ::testing::Values(RecordCase{"placeable.wmf", PlaceableWmf(), "placeable.svg", ""},
                      RecordCase{"plain.wmf", PlainWmf(), "plain.svg", ""},
                      RecordCase{"shape.emf", Emf(), "shape.svg", ""},
                      RecordCase{"photo.png", kPng, std::nullopt, ""},
                      RecordCase{"broken.wmf", BrokenWmf(), std::nullopt,
                                 "korvalin-cli: pkgs/mixed.cil: broken.wmf: not converted: record "
                                 "at byte 18 runs past the end of the file\n"}),
    [](const auto& test) { return std::regex_replace(test.param.file, std::regex("\\."), "_"); });

// The SVG of a record written under a number carries the same number.
TEST_F(CliConvertTest, RenamedRecordsGetTheirOwnSvg) {
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "out/star.wmf") << "old";
  std::ofstream(work / "out/star.svg") << "old";
  const auto result = Cli({"--convert", "svg", "--on-conflict", "rename", "-o", "out",
                           Package("a.cil", PackageBuilder().Record(u"star.wmf", Emf()))});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Read("out/star.wmf"), "old");
  EXPECT_EQ(Read("out/star.svg"), "old");
  EXPECT_EQ(Read("out/star (1).wmf"), Emf());
  EXPECT_TRUE(LooksLikeSvg(Read("out/star (1).svg")));
}

// Within one run no SVG replaces a file the run wrote: not a record's, not
// another drawing's of the same stem.
TEST_F(CliConvertTest, SvgNeverReplacesAFileOfTheSameRun) {
  const auto result = Cli({"--convert", "svg", "-o", "out",
                           Package("a.cil", PackageBuilder()
                                                .Record(u"star.svg", "record")
                                                .Record(u"star.wmf", PlainWmf())
                                                .Record(u"star.emf", Emf()))});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(Read("out/star.svg"), "record");
  EXPECT_TRUE(LooksLikeSvg(Read("out/star (1).svg")));
  EXPECT_TRUE(LooksLikeSvg(Read("out/star (2).svg")));
  EXPECT_NE(Read("out/star (1).svg"), Read("out/star (2).svg"));
}

struct ConflictCase {
  std::string policy;
  bool replaced;         // x.svg holds the new SVG
  std::string numbered;  // where else the SVG went, if anywhere
};

class CliConvertConflictTest : public CliConvertTest,
                               public ::testing::WithParamInterface<ConflictCase> {};

// An existing x.svg is treated as --on-conflict says, as the records' files
// are: here the drawing itself is new, only its SVG meets an old file.
TEST_P(CliConvertConflictTest, OnConflictHoldsForTheSvg) {
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "out/x.svg") << "old";
  const auto result = Cli({"--convert", "svg", "--on-conflict", GetParam().policy, "-o", "out",
                           Package("a.cil", PackageBuilder().Record(u"x.wmf", PlainWmf()))});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(LooksLikeSvg(Read("out/x.svg")), GetParam().replaced);
  EXPECT_EQ(Read("out/x.svg") == "old", !GetParam().replaced);
  if (!GetParam().numbered.empty()) {
    EXPECT_TRUE(LooksLikeSvg(Read("out/" + GetParam().numbered)));
  }
  EXPECT_EQ(std::filesystem::exists(work / "out/x (1).svg"), !GetParam().numbered.empty());
}

INSTANTIATE_TEST_SUITE_P(Policies, CliConvertConflictTest,
                         ::testing::Values(ConflictCase{"overwrite", true, ""},
                                           ConflictCase{"skip", false, ""},
                                           ConflictCase{"rename", false, "x (1).svg"}),
                         [](const auto& test) { return test.param.policy; });

// A link named x.svg is replaced by the new file (or kept, with skip); the
// file it points to is never written.
TEST_F(CliConvertTest, SvgIsNeverWrittenThroughALink) {
  std::filesystem::create_directories(work / "out");
  std::ofstream(work / "target.txt") << "target";
  std::error_code noLinks;
  std::filesystem::create_symlink("../target.txt", work / "out/x.svg", noLinks);
  if (noLinks) {
    GTEST_SKIP() << "no symbolic links here";
  }
  const auto package = Package("a.cil", PackageBuilder().Record(u"x.wmf", PlainWmf()));
  for (const std::string policy : {"skip", "overwrite"}) {
    const auto result = Cli({"--convert", "svg", "--on-conflict", policy, "-o", "out", package});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Read("target.txt"), "target") << policy;
    EXPECT_EQ(std::filesystem::is_symlink(work / "out/x.svg"), policy == "skip");
  }
  EXPECT_TRUE(LooksLikeSvg(Read("out/x.svg")));
}

// The package itself is never replaced by an SVG, even when named like one.
TEST_F(CliConvertTest, SvgNeverReplacesThePackage) {
  const auto package = Package("x.svg", PackageBuilder().Record(u"x.wmf", PlainWmf()));
  const std::string before = Read(package);
  const auto result = Cli({"--convert", "svg", package});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("x.wmf: not converted: Cannot create file x.svg"), std::string::npos)
      << result.err;
  EXPECT_EQ(Read(package), before);
}

// -p --convert svg: the selected drawings' SVG instead of their data,
// other records' data as it is.
TEST_F(CliConvertTest, ToStdoutWritesTheSvgOfDrawings) {
  const auto package = Package("mixed.cil", Mixed());
  const auto svg = Cli({"-p", "--convert", "svg", "-i", "shape.emf", package});
  EXPECT_EQ(svg.exitCode, 0) << svg.err;
  EXPECT_TRUE(LooksLikeSvg(svg.out)) << svg.out;
  EXPECT_EQ(svg.err, "Converted 1 of 1 drawing to SVG.\n");

  const auto png = Cli({"-p", "-q", "--convert", "svg", "-i", "*.png", package});
  EXPECT_EQ(png.out, kPng);

  const auto broken = Cli({"-p", "-q", "--convert", "svg", "-i", "broken.wmf", package});
  EXPECT_EQ(broken.exitCode, 0);
  EXPECT_EQ(broken.out, "");
  EXPECT_NE(broken.err.find("broken.wmf: not converted: "), std::string::npos) << broken.err;
}

// --json: one line for each SVG, converted or not, and the count.
TEST_F(CliConvertTest, JsonSaysWhatWasConverted) {
  const auto result =
      Cli({"--json", "--convert", "svg", "-o", "out", Package("mixed.cil", Mixed())});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::map<std::string, nlohmann::json> bySvg;
  nlohmann::json totals;
  for (const auto& line : JsonLines(result.out)) {
    if (line.contains("source")) {
      bySvg[line["outputName"]] = line;
    } else if (line["type"] == "conversions") {
      totals = line;
    }
  }
  ASSERT_EQ(bySvg.size(), 4u) << result.out;
  EXPECT_EQ(bySvg["plain.svg"]["type"], "file");
  EXPECT_EQ(bySvg["plain.svg"]["contentType"], "svg");
  EXPECT_EQ(bySvg["plain.svg"]["source"], "plain.wmf");
  EXPECT_EQ(bySvg["plain.svg"]["path"], Utf8FromPath(std::filesystem::path("out") / "plain.svg"));
  EXPECT_EQ(bySvg["plain.svg"]["size"], Read("out/plain.svg").size());
  EXPECT_EQ(bySvg["plain.svg"]["sha256"].get<std::string>().size(), 64u);
  EXPECT_EQ(bySvg["broken.svg"]["type"], "notConverted");
  EXPECT_EQ(bySvg["broken.svg"]["reason"], "record at byte 18 runs past the end of the file");
  EXPECT_EQ(totals["drawings"], 4);
  EXPECT_EQ(totals["converted"], 3);
}

// The SVGs count against the output limit: a package that would write far
// more than its size fails, as one whose records would.
TEST_F(CliConvertTest, SvgsCountAgainstTheOutputLimit) {
  const auto result = Cli({"--convert", "svg", "--max-output-ratio", "1", "-o", "out",
                           Package("a.cil", PackageBuilder().Record(u"x.wmf", PlainWmf()))});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Output limit exceeded"), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(work / "out/x.svg"));
}

// The records and the SVGs share one limit: a drawing padded with records
// the SVG does not show writes, with its small SVG, a little more than the
// package's size, though each alone stays under it.
TEST_F(CliConvertTest, RecordsAndSvgsShareOneOutputLimit) {
  constexpr std::uint16_t kWmfEscape = 0x0626;
  const std::string padded = Text(WmfBuilder()
                                      .Record(kWmfRectangle, {40, 90, 10, 10})
                                      .Record(kWmfEscape, std::vector<int>(4000, 0))
                                      .Build());
  const auto result = Cli({"--convert", "svg", "--max-output-ratio", "1", "-o", "out",
                           Package("a.cil", PackageBuilder().Record(u"x.wmf", padded))});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Output limit exceeded"), std::string::npos) << result.err;
  EXPECT_TRUE(std::filesystem::exists(work / "out/x.wmf"));
  EXPECT_FALSE(std::filesystem::exists(work / "out/x.svg"));
}

// With -j the warnings and counts still come package by package.
TEST_F(CliConvertTest, ParallelJobsKeepTheWarningsInPackageOrder) {
  std::vector<std::string> arguments{"-j", "3", "--convert", "svg", "-o", "out"};
  std::string expected;
  for (const std::string name : {"a", "b", "c"}) {
    arguments.push_back(
        Package(name + ".cil", PackageBuilder()
                                   .Record(AsciiUnits(name + "1.wmf"), BrokenWmf())
                                   .Fill(4096, 'x')
                                   .Record(AsciiUnits(name + "2.wmf"), PlainWmf())));
    expected += "korvalin-cli: pkgs/" + name + ".cil: " + name +
                "1.wmf: not converted: record at byte 18 runs past the end of the file\n"
                "Converted 1 of 2 drawings to SVG.\n";
  }
  const auto result = Cli(arguments);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, expected);
}

struct SvgNameCase {
  std::string written;
  std::string svg;
};

class SvgNameTest : public ::testing::TestWithParam<SvgNameCase> {};

TEST_P(SvgNameTest, LastExtensionIsReplaced) {
  EXPECT_EQ(cli::SvgNameFor(GetParam().written), GetParam().svg);
}

INSTANTIATE_TEST_SUITE_P(Names, SvgNameTest,
                         ::testing::Values(SvgNameCase{"star.wmf", "star.svg"},
                                           SvgNameCase{"star (1).wmf", "star (1).svg"},
                                           SvgNameCase{"a.b.emf", "a.b.svg"},
                                           SvgNameCase{"star", "star.svg"},
                                           SvgNameCase{".wmf", ".wmf.svg"}));

struct GalleryNameCase {
  std::vector<std::string> arguments;
  std::string page;
};

class CliGalleryNameTest : public CliConvertTest,
                           public ::testing::WithParamInterface<GalleryNameCase> {};

TEST_P(CliGalleryNameTest, PageIsNamedAfterThePackageOrIndex) {
  std::vector<std::string> arguments{"--gallery", "-o", "out"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  arguments.push_back(Package("Clip Art.CIL", Mixed()));
  const auto result = Cli(arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string page = Read(GetParam().page);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>")) << page;
  // --gallery converts the drawings too, so that the page can show them.
  EXPECT_NE(page.find("<img src=\"./placeable.svg\""), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(Places, CliGalleryNameTest,
                         ::testing::Values(GalleryNameCase{{}, "out/Clip Art.html"},
                                           GalleryNameCase{{"-d"}, "out/Clip Art/index.html"}));

// Names beyond ASCII, of the package and of its records, as a file manager
// shows them: the drawing's SVG and the page carry the letters the package
// stores (UTF-16 names on Windows, UTF-8 elsewhere), and the page shows the
// drawing by its SVG and the photo as it is, both by links that reach them.
struct NonAsciiCase {
  std::vector<std::string> arguments;
  std::string folder;  // where the files go
  std::string page;

  friend void PrintTo(const NonAsciiCase& c, std::ostream* os) { *os << c.page; }
};

class CliGalleryNonAsciiTest : public CliConvertTest,
                               public ::testing::WithParamInterface<NonAsciiCase> {
 protected:
  std::string ReadUtf8(const std::string& name) const {
    return testing::ReadWholeFile(work / PathFromUtf8(name));
  }
  bool ExistsUtf8(const std::string& name) const {
    return std::filesystem::exists(work / PathFromUtf8(name));
  }
};

TEST_P(CliGalleryNonAsciiTest, StoredNamesKeepTheirLetters) {
  std::filesystem::create_directories(work / "pkgs");
  PackageBuilder()
      .Record(u"\u010c\u00e1p.wmf", PlaceableWmf())  // Čáp.wmf
      .Record(u"Gr\u00fc\u00dfe.png", kPng)          // Grüße.png
      .WriteTo(work / "pkgs" / PathFromUtf8("Kliparty \u017e.cil"));
  std::vector<std::string> arguments{"--convert", "svg", "--gallery"};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  arguments.push_back("pkgs/Kliparty \u017e.cil");
  const auto result = Cli(arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("Converted 1 of 1 drawing to SVG.\n"), std::string::npos) << result.err;

  const std::string folder = GetParam().folder + "/";
  EXPECT_EQ(ReadUtf8(folder + "\u010c\u00e1p.wmf"), PlaceableWmf());
  EXPECT_TRUE(LooksLikeSvg(ReadUtf8(folder + "\u010c\u00e1p.svg")));
  EXPECT_EQ(ReadUtf8(folder + "Gr\u00fc\u00dfe.png"), kPng);
  EXPECT_FALSE(ExistsUtf8(folder + "Gr\u00fc\u00dfe.svg"));

  ASSERT_TRUE(ExistsUtf8(GetParam().page)) << GetParam().page;
  const std::string page = ReadUtf8(GetParam().page);
  for (const std::string expected : {
           "Kliparty \u017e.cil</title>",
           "<img src=\"./%C4%8C%C3%A1p.svg\"",
           ">\u010c\u00e1p.wmf</a>",
           "<img src=\"./Gr%C3%BC%C3%9Fe.png\"",
           ">Gr\u00fc\u00dfe.png</a>",
       }) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, CliGalleryNonAsciiTest,
                         ::testing::Values(NonAsciiCase{{}, "pkgs", "pkgs/Kliparty \u017e.html"},
                                           NonAsciiCase{{"-d"},
                                                        "pkgs/Kliparty \u017e",
                                                        "pkgs/Kliparty \u017e/index.html"},
                                           NonAsciiCase{{"-d", "-o", "out \u00e9"},
                                                        "out \u00e9/Kliparty \u017e",
                                                        "out \u00e9/Kliparty \u017e/index.html"}),
                         [](const auto& test) { return "case" + std::to_string(test.index); });

// The page shows every file: pictures (drawings by their SVG), sounds with a
// player, the rest as links; names escaped and links percent-encoded; and
// nothing it would fetch from elsewhere or run.
TEST_F(CliConvertTest, GalleryShowsEveryFileAndStaysSelfContained) {
  PackageBuilder package = Mixed();
  package.Record(u"star (1).wmf", PlainWmf())
      .Record(u"\u00e9.png", kPng)
      .Record(u"a#b%.png", kPng)
      .Record(u"ring.wav", kWav)
      .Record(u"notes.txt", "plain text");
#ifndef _WIN32
  package.Record(u"<b>&\"'.wmf", PlainWmf());
#endif
  const auto result = Cli({"--gallery", "-d", "-o", "out", Package("g.cil", package)});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string page = Read("out/g/index.html");
  for (const std::string expected : {
           "<img src=\"./placeable.svg\"",
           "<img src=\"./shape.svg\"",
           "<img src=\"./photo.png\"",
           "<img src=\"./star%20%281%29.svg\"",
           "<img src=\"./%C3%A9.png\"",
           "<img src=\"./a%23b%25.png\"",
           "<audio controls preload=\"none\" src=\"./ring.wav\">",
           "<a class=\"name\" href=\"./notes.txt\">notes.txt</a>",
           "<a class=\"name\" href=\"./broken.wmf\">broken.wmf</a>",
           "10 bytes, data",
#ifndef _WIN32
           ">&lt;b&gt;&amp;&quot;&#39;.wmf</a>",
           "<img src=\"./%3Cb%3E%26%22%27.svg\"",
#endif
       }) {
    EXPECT_NE(page.find(expected), std::string::npos) << expected << "\n" << page;
  }
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http:"), std::string::npos);
  EXPECT_EQ(page.find("https:"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  // The broken drawing has no SVG to show, so no picture.
  EXPECT_EQ(page.find("broken.svg"), std::string::npos);
}

}  // namespace
}  // namespace korvalin
