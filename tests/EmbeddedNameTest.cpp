// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "ErrorOf.h"
#include "OutputFileName.h"
#include "PackageBuilder.h"
#include "RecordFields.h"
#include "ReferenceModel.h"
#include "TempFolder.h"
#include "WindowsNames.h"

namespace korvalin {
namespace {

using testing::ErrorOf;

// One read of an embedded name: the package bytes, where the name starts, and either the expected
// UTF-8 text and end offset or, when expectedEnd is left at zero, the expected error text in
// expectedName.
struct NameCase {
  const char* description;
  std::size_t offset;        // where the name field starts
  PackageBuilder package;    // holds the name field at `offset`
  std::string expectedName;  // or the error text
  // Offset just past the name's zero unit. The smallest real end in the cases is 2, for the empty
  // name at 0, so zero can mark an error case without clashing with a successful read.
  std::uint64_t expectedEnd = 0;

  // Lets gtest print the description for a failing case instead of the struct's raw bytes.
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.description; }
};

class ReadEmbeddedNameTest : public ::testing::TestWithParam<NameCase> {};

// With a block smaller than a name, and with the usual one.
TEST_P(ReadEmbeddedNameTest, ReadsUpToTheZeroUnit) {
  const NameCase& c = GetParam();
  const testing::TempFolder folder;
  c.package.WriteTo(folder / "p.cil");
  const PackageFile file(folder / "p.cil");
  // A block of 7 bytes is odd and shorter than most names, so names and their two-byte zero units
  // cross block edges at both parities; the default size checks the ordinary path.
  for (const std::size_t blockSize : {std::size_t{7}, PackageBlocks::kDefaultBlockSize}) {
    PackageBlocks blocks(file, blockSize);
    // A new memo for each block size, so the second pass cannot reuse searches remembered by the
    // first.
    ZeroUnitMemo memo;
    EmbeddedName name;
    // ErrorOf gives the thrown error's text, or "(no error)" when the read returns normally.
    const std::string error = ErrorOf([&] { name = ReadEmbeddedName(blocks, c.offset, memo); });
    // Error case: expectedName holds the message, and the name is not checked.
    if (c.expectedEnd == 0) {
      EXPECT_EQ(error, c.expectedName) << c.description;
      continue;
    }
    EXPECT_EQ(error, "(no error)") << c.description;
    EXPECT_EQ(name.utf8, c.expectedName) << c.description;
    EXPECT_EQ(name.end, c.expectedEnd) << c.description;
  }
}

// Builds count UTF-16 units cycling through a to z, e.g. Units(28) is the alphabet followed by
// "ab".
std::u16string Units(std::size_t count) {
  std::u16string units;
  for (std::size_t i = 0; i < count; ++i) {
    units.push_back(static_cast<char16_t>(u'a' + i % 26));
  }
  return units;
}

// Every unit is an ASCII letter, so narrowing each one to a char gives the UTF-8 text of
// Units(count).
std::string Letters(std::size_t count) {
  const std::u16string units = Units(count);
  return {units.begin(), units.end()};
}

// An end is the start plus two bytes per unit plus the two-byte zero unit: "odd.wmf" at 1 ends at
// 1 + 14 + 2 = 17. Names over 50 units keep only 50 letters but end past their whole stored
// length, so 51 units end at 104 and 5000 units at 3 + 10002. A missing or cut zero unit, or a
// start at the very end, is a read error.
INSTANTIATE_TEST_SUITE_P(
    Names, ReadEmbeddedNameTest,
    ::testing::Values(
        NameCase{"empty name", 0, PackageBuilder().Name(u"").Bytes("tail"), "", 2},
        NameCase{"odd offset", 1, PackageBuilder().Fill(1, 7).Name(u"odd.wmf"), "odd.wmf", 17},
        NameCase{"exactly 50 units", 0, PackageBuilder().Name(Units(50)), Letters(50), 102},
        NameCase{"51 units keep 50", 0, PackageBuilder().Name(Units(51)), Letters(50), 104},
        NameCase{"long name is read to its zero unit", 3,
                 PackageBuilder().Fill(3, 1).Name(Units(5000)).Bytes("more"), Letters(50),
                 3 + 10002},
        NameCase{"far into the package", 4090,
                 PackageBuilder().Fill(4090, 1).Name(u"straddles.emf"), "straddles.emf", 4090 + 28},
        NameCase{"non-ASCII", 0, PackageBuilder().Name(u"kopi\u00ed.wmf"), "kopi\xC3\xAD.wmf", 20},
        NameCase{"no zero unit before the end", 0,
                 PackageBuilder().Bytes(std::string_view("a\0b\0", 4)), "Stream read error"},
        NameCase{"ends inside a unit", 0, PackageBuilder().Bytes(std::string_view("a\0b", 3)),
                 "Stream read error"},
        NameCase{"starts at the end", 2, PackageBuilder().Bytes("xx"), "Stream read error"}));

// Names of nested records overlap: a search remembered for one must give
// the right end for names that start inside it, at either parity, and for
// names that start past it.
TEST(ZeroUnitMemoTest, OverlappingNamesEndWhereTheirOwnZeroUnitIs) {
  // Layout: "abcdef" fills bytes 0 to 13 with its zero unit at 12, bytes 14 and 15 are zero, "x"
  // and "y" sit at 16 and 18, bytes 20 and 21 are zero, and "gh" fills 22 to 27.
  const testing::TempFolder folder;
  PackageBuilder()
      .Name(u"abcdef")  // zero unit at 12
      .Bytes(std::string_view("\0\0x\0y\0\0\0", 8))
      .Name(u"gh")
      .WriteTo(folder / "p.cil");
  const PackageFile file(folder / "p.cil");
  // Blocks of 7 bytes split these names and their zero units across block edges.
  PackageBlocks blocks(file, 7);
  // One memo serves every read below, so each read after the first can meet a search remembered
  // from an earlier one.
  ZeroUnitMemo memo;
  const auto read = [&](std::uint64_t offset) {
    const EmbeddedName name = ReadEmbeddedName(blocks, offset, memo);
    return name.utf8 + "@" + std::to_string(name.end);
  };
  // An end is the offset just past the zero unit: "abcdef" ends at 12 + 2 = 14.
  EXPECT_EQ(read(0), "abcdef@14");
  EXPECT_EQ(read(4), "cdef@14");
  EXPECT_EQ(read(12), "@14");
  // At odd offsets the units are "\0b", "\0c", ... and "\0\0" at 11, then
  // "\0\0" again at 13.
  EXPECT_EQ(ReadEmbeddedName(blocks, 1, memo).end, 13u);
  EXPECT_EQ(ReadEmbeddedName(blocks, 3, memo).end, 13u);
  // Bytes 13 and 14 are the last byte of the zero unit of "abcdef" and the first of the two zero
  // bytes after it, so a name read from 13 ends at 15.
  EXPECT_EQ(ReadEmbeddedName(blocks, 13, memo).end, 15u);
  // At even offset 14 the zero pair itself is the zero unit, giving an empty name that ends at 16.
  EXPECT_EQ(read(14), "@16");
  EXPECT_EQ(read(16), "xy@22");
  EXPECT_EQ(read(18), "y@22");
  // "gh" starts past every zero unit found above and ends at 22 + 4 + 2 = 28.
  EXPECT_EQ(read(22), "gh@28");
}

// A name as stored in a record and what OutputFileName should make of it.
struct OutputNameCase {
  std::string stored;
  std::string expected;  // the output name, or the error text

  // Quotes the stored name so that empty names still show in failure messages.
  friend void PrintTo(const OutputNameCase& c, std::ostream* os) { *os << '"' << c.stored << '"'; }
};

class OutputFileNameTest : public ::testing::TestWithParam<OutputNameCase> {};

TEST_P(OutputFileNameTest, KeepsTheLastComponent) {
  std::string name;
  const std::string error = ErrorOf([&] { name = OutputFileName(GetParam().stored); });
  // One check covers both outcomes: the name when OutputFileName returns, the error text when it
  // throws.
  EXPECT_EQ(error == "(no error)" ? name : error, GetParam().expected) << GetParam().stored;
}

// Backslash and slash both separate, and a drive prefix such as "C:" is dropped with or without a
// separator. Only the last component is kept, so "../../etc/passwd" gives "passwd". An empty last
// component, "." or ".." is refused with that component after "Cannot create file ", while
// "..hidden" is an ordinary name.
INSTANTIATE_TEST_SUITE_P(Names, OutputFileNameTest,
                         ::testing::Values(OutputNameCase{"clip.wmf", "clip.wmf"},
                                           OutputNameCase{"Clips\\Animals\\cat.wmf", "cat.wmf"},
                                           OutputNameCase{"C:\\Clips\\cat.wmf", "cat.wmf"},
                                           OutputNameCase{"C:cat.wmf", "cat.wmf"},
                                           OutputNameCase{"z:/x/cat", "cat"},
                                           OutputNameCase{"../../etc/passwd", "passwd"},
                                           OutputNameCase{"mixed/sep\\arators", "arators"},
                                           OutputNameCase{"..hidden", "..hidden"},
                                           OutputNameCase{"", "Cannot create file "},
                                           OutputNameCase{"Clips\\", "Cannot create file "},
                                           OutputNameCase{"C:", "Cannot create file "},
                                           OutputNameCase{".", "Cannot create file ."},
                                           OutputNameCase{"..", "Cannot create file .."},
                                           OutputNameCase{"x\\..", "Cannot create file .."},
                                           OutputNameCase{"C:\\x\\.", "Cannot create file ."}));

// A file name and whether Windows can hold a file by it.
struct WindowsNameCase {
  std::string name;
  bool holds;

  friend void PrintTo(const WindowsNameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }
};

class WindowsFileNameTest : public ::testing::TestWithParam<WindowsNameCase> {};

// The engine's rule and the reference model's own table must both know.
TEST_P(WindowsFileNameTest, KnowsWhatWindowsCanHold) {
  // IsWindowsFileName answers yes where ModelWindowsRefuses answers no, so both are checked
  // against the same flag, one of them inverted.
  EXPECT_EQ(IsWindowsFileName(GetParam().name), GetParam().holds);
  EXPECT_EQ(testing::ModelWindowsRefuses(GetParam().name), !GetParam().holds);
}

// Device names are refused in either case and with an extension, even with a space before the dot
// ("prn .a"), but longer names that start with one ("CONSOLE", "COM0", "LPT10") are allowed.
// Colons, control characters, a trailing dot or space and the empty name are refused.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowsFileNameTest,
    ::testing::Values(WindowsNameCase{"clip.wmf", true}, WindowsNameCase{"CONSOLE.txt", true},
                      WindowsNameCase{"COM0", true}, WindowsNameCase{"LPT10", true},
                      WindowsNameCase{"kopi\xC3\xAD.wmf", true}, WindowsNameCase{".hidden", true},
                      WindowsNameCase{"CON", false}, WindowsNameCase{"aux.wmf", false},
                      WindowsNameCase{"CONIN$", false}, WindowsNameCase{"com7.x", false},
                      WindowsNameCase{"prn .a", false}, WindowsNameCase{"a:b", false},
                      WindowsNameCase{"a\x01", false}, WindowsNameCase{"dot.", false},
                      WindowsNameCase{"space ", false}, WindowsNameCase{"", false},
                      // Windows counts the superscript digits one to three as
                      // digits of a port's name: these open the port.
                      WindowsNameCase{"COM\xC2\xB9", false},
                      WindowsNameCase{"com\xC2\xB2.wmf", false},
                      WindowsNameCase{"LPT\xC2\xB3.txt", false},
                      WindowsNameCase{"COM\xE2\x81\xB4.wmf", true}));

}  // namespace
}  // namespace korvalin
