// SPDX-License-Identifier: MIT
// korvalin-thumbnailer run as a file manager runs it, on hand-made inputs:
// what the PNG shows, and that a bad or hostile input ends in one line of
// error with no output and nothing left behind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PackageBuilder.h"
#include "RunProgram.h"
#include "TempFolder.h"
#include "ThumbnailFixtures.h"

namespace korvalin {
namespace {

using testing::BrokenWmf;
using testing::GreenEmf;
using testing::RedPlaceableWmf;

// Saves the image into an in-memory buffer in the Qt format named by `format` and returns the
// encoded bytes as a string, so inputs can be built without touching the disk.
std::string Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// Format_RGB32 has no alpha channel, so the input is fully opaque and any transparency found in a
// thumbnail made from it must come from the thumbnailer.
std::string FilledImage(int width, int height, QColor colour, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return Encoded(image, format);
}

// 40 x 20 is smaller than every size the cases ask for, which lets SmallImageIsNotEnlarged and
// BrokenPictureIsPassedOver expect exactly 40 x 20 back.
std::string BluePng() { return FilledImage(40, 20, Qt::blue, "PNG"); }
std::string YellowBmp() { return FilledImage(30, 30, Qt::yellow, "BMP"); }

// Clipboard bitmaps of 16 x 16: one of 24 bits a pixel, and one of 8 with
// a colour table of two entries.
std::string CyanTrueColourDib() {
  // Each pixel takes three bytes in blue, green, red order, so FF FF 00 is cyan; a row is 16 x 3 =
  // 48 bytes, already a multiple of four, so DIB row padding adds nothing.
  testing::Bytes rows;
  for (int i = 0; i < 16 * 16; ++i) {
    rows.insert(rows.end(), {0xFF, 0xFF, 0x00});  // blue, green, red
  }
  return testing::AsText(testing::Dib(16, 16, 24, {}, rows));
}
// All 256 pixel bytes are index 1, so every pixel takes the second table entry 0x00FF00FF
// (magenta, since its red and blue bytes are equal), and entry 0 is never used.
std::string MagentaPaletteDib() {
  return testing::AsText(
      testing::Dib(16, 16, 8, {0x00000000, 0x00FF00FF}, testing::Bytes(16 * 16, 1)));
}

// Bitwise CRC-32 as PNG chunks use it: the reflected polynomial 0xEDB88320, a register that starts
// at all ones and is inverted at the end.
std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) {
      // `0 - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the polynomial
      // is XORed in only for an odd register, without a branch.
      crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
  }
  return ~crc;
}

// Writes the most significant byte first into four bytes that must already exist, since operator[]
// does not grow the string; for example, 100000 = 0x000186A0 becomes 00 01 86 A0.
void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
  }
}

// A whole, valid PNG whose header declares 100000 x 100000 pixels: 40 GB
// once decoded.
std::string HugeDeclaredPng() {
  std::string png = BluePng();
  // Signature (8), IHDR length and type (8), then width and height.
  PutBigEndian(png, 16, 100000);
  // IHDR data begins at offset 16, with the width at 16 to 19 and the height at 20 to 23.
  PutBigEndian(png, 20, 100000);
  // The chunk CRC covers the 4 type bytes at offset 12 and the 13 data bytes, 17 in all, and
  // follows them at 8 + 4 + 4 + 13 = 29; recomputing it leaves the declared size as the only thing
  // wrong with the file.
  PutBigEndian(png, 29, Crc32(std::string_view(png).substr(12, 17)));
  return png;
}

// The callback adds its records after the Fill(32, 0) prefix, and the builder's bytes are copied
// out as a string for the runner.
std::string Package(const std::function<void(PackageBuilder&)>& records) {
  PackageBuilder package;
  package.Fill(32, 0);
  records(package);
  return {package.Data().begin(), package.Data().end()};
}

// A colour counts as shown when more than 100 pixels match it (see PixelsOf); without `size`, only
// the bound set by the requested size is checked.
struct ExpectedThumbnail {
  std::vector<QColor> colours;    // each shown somewhere
  std::optional<QSize> size;      // exactly, when given
  // False for inputs drawn at their own size and filling the whole thumbnail, where the top-left
  // pixel is opaque.
  bool transparentCorner = true;  // the top left pixel
};

// `input` is called once per run, so each case builds fresh bytes; `size` is passed as -s.
struct ThumbnailCase {
  std::string name;
  std::function<std::string()> input;
  int size;
  std::optional<ExpectedThumbnail> expected;  // none: no thumbnail, exit status 1
};

// gtest prints a parameter with this overload, so a failure names the case instead of dumping its
// fields.
void PrintTo(const ThumbnailCase& thumbnailCase, std::ostream* out) { *out << thumbnailCase.name; }

// Pixels close to `colour` and opaque.
int PixelsOf(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // A pixel matches when its alpha is above 240 and each channel is within 15 of the target,
      // which tolerates scaling and smoothing; for example, (250, 3, 10) with alpha 255 counts as
      // red.
      if (pixel.alpha() > 240 && std::abs(pixel.red() - colour.red()) < 16 &&
          std::abs(pixel.green() - colour.green()) < 16 &&
          std::abs(pixel.blue() - colour.blue()) < 16) {
        ++count;
      }
    }
  }
  return count;
}

// Each test gets a fresh TempFolder from this member, so the fixed names input.bin and
// thumbnail.png never clash and folder listings compare against exact sets.
class ThumbnailerTest : public ::testing::TestWithParam<ThumbnailCase> {
 protected:
  // Runs the thumbnailer on `input` (a name without a picture's extension)
  // and returns its result.
  testing::ProgramResult Run(const std::string& input, int size) {
    testing::WriteWholeFile(
        folder_ / "input.bin",
        std::span(reinterpret_cast<const unsigned char*>(input.data()), input.size()));
    // Running with the folder as the working directory keeps the arguments relative, so error
    // lines begin with the bare name that the checks below expect.
    return testing::RunProgram(KORVALIN_THUMBNAILER,
                               {"-s", std::to_string(size), "input.bin", "thumbnail.png"},
                               folder_.Path());
  }

  testing::TempFolder folder_;
};

TEST_P(ThumbnailerTest, DrawsOrRefusesWithOneLine) {
  const ThumbnailCase& thumbnailCase = GetParam();
  const auto result = Run(thumbnailCase.input(), thumbnailCase.size);
  if (!thumbnailCase.expected) {
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with("korvalin-thumbnailer: input.bin: ")) << result.err;
    // Counting newlines, rather than comparing the text, leaves the reason free to vary while
    // still demanding exactly one line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // The folder must hold nothing but the input, so no partial or temporary output may survive a
    // refusal.
    EXPECT_EQ(testing::EntriesIn(folder_.Path()), std::set<std::string>{"input.bin"});
    return;
  }
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(testing::EntriesIn(folder_.Path()),
            (std::set<std::string>{"input.bin", "thumbnail.png"}));
  const QImage thumbnail(QString::fromStdString((folder_ / "thumbnail.png").string()), "PNG");
  ASSERT_FALSE(thumbnail.isNull());
  // Both sides stay within the requested size even when no exact size is given; the 100000 case
  // expects 1024 x 512, so large requests are capped.
  EXPECT_LE(thumbnail.width(), thumbnailCase.size);
  EXPECT_LE(thumbnail.height(), thumbnailCase.size);
  const ExpectedThumbnail& expected = *thumbnailCase.expected;
  if (expected.size) {
    EXPECT_EQ(thumbnail.size(), *expected.size);
  }
  // An alpha channel is required in every case, including those whose corner is opaque.
  EXPECT_TRUE(thumbnail.hasAlphaChannel());
  if (expected.transparentCorner) {
    EXPECT_EQ(thumbnail.pixelColor(0, 0).alpha(), 0);
  }
  for (const QColor& colour : expected.colours) {
    EXPECT_GT(PixelsOf(thumbnail, colour), 100) << colour.name().toStdString();
  }
}

// Six records, five of them pictures, but the expected colours leave out the fifth one's magenta,
// so it need not appear.
std::string FourPicturesAndMore() {
  return Package([](PackageBuilder& p) {
    p.Record(u"read me.txt", "plain text")
        .Record(u"red.wmf", RedPlaceableWmf())
        .Record(u"blue.png", BluePng())
        .Record(u"green.emf", GreenEmf())
        .Record(u"yellow.bmp", YellowBmp())
        .Record(u"fifth.png", FilledImage(20, 20, Qt::magenta, "PNG"));
  });
}

// A package whose records lie only past the first `offset` bytes, the rest
// a hole that takes no room on disk.
std::string PictureAt(std::size_t offset) {
  // The zeros count toward the package's offset: at 63 << 20 = 66060288 bytes the picture is
  // drawn, and at 65 << 20 = 68157440 it is refused.
  std::string bytes(offset, '\0');
  bytes += Package([](PackageBuilder& p) { p.Record(u"red.wmf", RedPlaceableWmf()); });
  return bytes;
}

// Each entry gives a name, an input generator, the requested size, and either the thumbnail
// expected or nullopt for a refusal; the names become test names below, so they must be valid
// gtest identifiers.
const std::vector<ThumbnailCase> kCases = {
    {"PackageOfFourPicturesAt128", FourPicturesAndMore, 128,
     ExpectedThumbnail{{Qt::red, Qt::blue, QColor(0, 255, 0), Qt::yellow}, QSize(128, 128)}},
    {"PackageOfFourPicturesAt256", FourPicturesAndMore, 256,
     ExpectedThumbnail{{Qt::red, Qt::blue, QColor(0, 255, 0), Qt::yellow}, QSize(256, 256)}},
    {"PackageOfTwoPicturesSideBySide",
     [] {
       return Package([](PackageBuilder& p) {
         p.Record(u"red.wmf", RedPlaceableWmf()).Record(u"blue.png", BluePng());
       });
     },
     128, ExpectedThumbnail{{Qt::red, Qt::blue}, QSize(128, 62)}},
    {"ClipboardBitmaps",
     [] {
       return Package([](PackageBuilder& p) {
         p.Record(u"cyan.bmp", CyanTrueColourDib()).Record(u"magenta.bmp", MagentaPaletteDib());
       });
     },
     128, ExpectedThumbnail{{Qt::cyan, Qt::magenta}, QSize(128, 62)}},
    {"PlaceableWmfKeepsItsProportions", RedPlaceableWmf, 128,
     ExpectedThumbnail{{Qt::red}, QSize(128, 64)}},
    {"EmfKeepsItsProportions", GreenEmf, 256,
     ExpectedThumbnail{{QColor(0, 255, 0)}, QSize(256, 128)}},
    {"SizeAboveTheLargestIsDrawnAtTheLargest", RedPlaceableWmf, 100000,
     ExpectedThumbnail{{Qt::red}, QSize(1024, 512)}},
    {"SmallImageIsNotEnlarged",
     [] { return Package([](PackageBuilder& p) { p.Record(u"blue.png", BluePng()); }); }, 256,
     ExpectedThumbnail{{Qt::blue}, QSize(40, 20), false}},
    {"BrokenPictureIsPassedOver",
     [] {
       return Package([](PackageBuilder& p) {
         p.Record(u"broken.wmf", BrokenWmf())
             .Record(u"huge.png", HugeDeclaredPng())
             .Record(u"blue.png", BluePng());
       });
     },
     64, ExpectedThumbnail{{Qt::blue}, QSize(40, 20), false}},
    {"PackageWithoutPictures",
     [] {
       return Package([](PackageBuilder& p) {
         p.Record(u"read me.txt", "plain text").Record(u"star.svg", "<svg/>");
       });
     },
     128, std::nullopt},
    {"NotAPackage", [] { return std::string(1000, 'x'); }, 128, std::nullopt},
    {"EmptyFile", [] { return std::string(); }, 128, std::nullopt},
    {"BrokenWmfAlone", BrokenWmf, 128, std::nullopt},
    {"PictureDeclaringHugeDimensions",
     [] { return Package([](PackageBuilder& p) { p.Record(u"huge.png", HugeDeclaredPng()); }); },
     128, std::nullopt},
    {"RecordDeclaringMoreThanThePackageHolds",
     [] {
       PackageBuilder p;
       // The header declares 0xFFFFFFF0 bytes, yet only one WMF follows, and there is no Fill
       // prefix here.
       p.RecordHeader(0xFFFFFFF0).Bytes(RedPlaceableWmf());
       return std::string(p.Data().begin(), p.Data().end());
     },
     128, std::nullopt},
    {"PictureCutShort",
     [] {
       const std::string package =
           Package([](PackageBuilder& p) { p.Record(u"red.wmf", RedPlaceableWmf()); });
       // Cutting the last 40 bytes cuts into the WMF, the only record, whose placeable header and
       // WMF header alone take 40 bytes, so the package ends in the middle of a picture.
       return package.substr(0, package.size() - 40);
     },
     128, std::nullopt},
    {"PictureAfterTooManyRecords",
     [] {
       return Package([](PackageBuilder& p) {
         // A refusal is expected, so the picture lying after 300 records must not be reached.
         for (int i = 0; i < 300; ++i) {
           p.Record(u"note.txt", "plain text");
         }
         p.Record(u"red.wmf", RedPlaceableWmf());
       });
     },
     128, std::nullopt},
    {"PictureBeyondTheScannedBytes", [] { return PictureAt(std::size_t{65} << 20); }, 128,
     std::nullopt},
};

// Each instantiated test is named after param.name, for example
// Inputs/ThumbnailerTest.DrawsOrRefusesWithOneLine/EmptyFile.
INSTANTIATE_TEST_SUITE_P(Inputs, ThumbnailerTest, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo) { return testInfo.param.name; });

// The same picture within the scanned bytes is found: the case above fails
// for the limit, not for the hole.
TEST_F(ThumbnailerTest, PictureJustWithinTheScannedBytesIsDrawn) {
  // A successful exit is enough here, because the drawing of this WMF is already checked by the
  // parameterised cases.
  const auto result = Run(PictureAt(std::size_t{63} << 20), 64);
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

// A link at the output points into another folder; afterwards the path must be a regular file and
// the target must still be empty, so the program replaces the entry rather than writing through
// the link.
TEST_F(ThumbnailerTest, LinkAtOutputIsReplacedNotWrittenThrough) {
  const testing::TempFolder elsewhere;
  testing::WriteWholeFile(elsewhere / "target", std::span<const unsigned char>());
  std::filesystem::create_symlink(elsewhere / "target", folder_ / "thumbnail.png");
  const auto result = Run(RedPlaceableWmf(), 64);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(std::filesystem::is_symlink(folder_ / "thumbnail.png"));
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "thumbnail.png"));
  EXPECT_EQ(testing::ReadWholeFile(elsewhere / "target"), "");
}

TEST_F(ThumbnailerTest, FailureLeavesAnOldOutputAsItWas) {
  const std::string old = "an older thumbnail";
  testing::WriteWholeFile(
      folder_ / "thumbnail.png",
      std::span(reinterpret_cast<const unsigned char*>(old.data()), old.size()));
  // 100 'x' bytes are not a package; the old content surviving byte for byte means the output is
  // not touched before a thumbnail is ready.
  const auto result = Run(std::string(100, 'x'), 64);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(testing::ReadWholeFile(folder_ / "thumbnail.png"), old);
}

TEST_F(ThumbnailerTest, OutputThatIsAFolderIsAnErrorAndLeavesNothing) {
  std::filesystem::create_directory(folder_ / "thumbnail.png");
  const auto result = Run(RedPlaceableWmf(), 64);
  EXPECT_EQ(result.exitCode, 1);
  // The error line names the output, not the input, and the directory must still be there and
  // still empty.
  EXPECT_TRUE(result.err.starts_with("korvalin-thumbnailer: thumbnail.png: ")) << result.err;
  EXPECT_EQ(testing::EntriesIn(folder_.Path()),
            (std::set<std::string>{"input.bin", "thumbnail.png"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "thumbnail.png"));
}

// Each line must exit with 2 and create nothing: size zero, a size with trailing characters, a
// missing output, an extra argument, and an unknown option.
TEST_F(ThumbnailerTest, WrongCommandLinesAreUsageErrors) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"-s", "0", "a", "b"},
                                             {"-s", "12x", "a", "b"},
                                             {"a"},
                                             {"-s", "64", "a", "b", "c"},
                                             {"--frobnicate", "a", "b"}}) {
    // RunProgram is called directly instead of Run, so no input.bin is written and the folder has
    // to stay empty.
    const auto result = testing::RunProgram(KORVALIN_THUMBNAILER, arguments, folder_.Path());
    EXPECT_EQ(result.exitCode, 2) << arguments.front();
    EXPECT_TRUE(testing::EntriesIn(folder_.Path()).empty());
  }
}

}  // namespace
}  // namespace korvalin
