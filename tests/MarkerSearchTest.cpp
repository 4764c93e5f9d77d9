// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>

#include "MarkerSearch.h"
#include "ModelCheck.h"
#include "PackageBuilder.h"
#include "ReferenceModel.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

using testing::ScanMarkers;

using namespace std::string_literals;

constexpr std::string_view kMarkerText("S\0P\0L\0", 6);

TEST(FindMarkerTest, NeedsTheWholeMarkerInside) {
  const std::string bytes = "xxS\0P\0L\0"s;
  const auto span = [](std::string_view text) {
    return std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  };
  EXPECT_EQ(FindMarker(span(bytes)), 2u);
  EXPECT_EQ(FindMarker(span(std::string_view(bytes).substr(0, bytes.size() - 1))), std::nullopt);
  EXPECT_EQ(FindMarker(span("S\0P\0L\x01S\0P\0L\0"s)), 6u);
  EXPECT_EQ(FindMarker(span("SS\0P\0L\0"s)), 1u);
  EXPECT_EQ(FindMarker(span("")), std::nullopt);
}

// Every split of a marker across two reads, at every block size that matters.
TEST(MarkerScannerTest, FindsMarkersAcrossEveryReadBoundary) {
  const testing::TempFolder folder;
  for (const std::size_t blockSize : {6u, 7u, 8u, 11u, 64u, 2000u}) {
    for (std::size_t offset = 0; offset < 3 * blockSize && offset < 2100; ++offset) {
      const auto package = folder / "p.cil";
      PackageBuilder().Fill(offset, 'x').Bytes(kMarkerText).Fill(30, 0).WriteTo(package);
      EXPECT_EQ(ScanMarkers(package, blockSize), std::vector<std::uint64_t>{offset})
          << "block " << blockSize << ", marker at " << offset;
    }
  }
}

// A marker at a record position is found; one that starts among the 14
// bytes after a found marker is not, since the search resumes 20 bytes on.
TEST(MarkerScannerTest, ResumesAtTheRecordPosition) {
  const testing::TempFolder folder;
  PackageBuilder package;
  package.Bytes(kMarkerText).Fill(14, 0);  // marker at 0
  package.Bytes(kMarkerText);              // at 20: the first record position
  package.Bytes(kMarkerText);              // at 26: among the second marker's unread bytes
  package.Fill(40, 1).Bytes(kMarkerText);  // at 72, three bytes before the end
  package.Fill(3, 2).WriteTo(folder / "p.cil");
  const std::vector<std::uint64_t> expected{0, 20, 72};
  EXPECT_EQ(ScanMarkers(folder / "p.cil", PackageBlocks::kDefaultBlockSize), expected);
  EXPECT_EQ(ScanMarkers(folder / "p.cil", 7), expected);
  EXPECT_EQ(testing::LiteralMarkerOffsets(package.Data()), expected);
}

// Random packages rich in markers, marker pieces and near misses: the block
// scanner finds exactly what the literal byte-by-byte matcher finds.
TEST(MarkerScannerTest, AgreesWithTheLiteralMatcherOnRandomPackages) {
  const testing::TempFolder folder;
  std::mt19937 random(20261215);
  const std::vector<std::string_view> pieces{kMarkerText,
                                             kMarkerText.substr(0, 5),
                                             kMarkerText.substr(0, 3),
                                             kMarkerText.substr(1),
                                             "S",
                                             std::string_view("\0", 1),
                                             "P",
                                             "L",
                                             "SS",
                                             "random"};
  for (int round = 0; round < 300; ++round) {
    PackageBuilder package;
    const int pieceCount = std::uniform_int_distribution(0, 400)(random);
    for (int i = 0; i < pieceCount; ++i) {
      package.Bytes(
          pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)]);
    }
    package.WriteTo(folder / "p.cil");
    const auto expected = testing::LiteralMarkerOffsets(package.Data());
    for (const std::size_t blockSize : {6u, 9u, 2000u, 1u << 20}) {
      ASSERT_EQ(ScanMarkers(folder / "p.cil", blockSize), expected)
          << "round " << round << ", block " << blockSize;
    }
  }
}

}  // namespace
}  // namespace korvalin
