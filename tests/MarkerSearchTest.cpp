// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// How a table row fills a buffer of a given size around position `at`.
struct PlacedBytesCase {
  const char* name;
  unsigned char background;
  // Writes what the row is about into `bytes`, at `at` where it fits.
  void (*place)(std::span<unsigned char> bytes, std::size_t at);

  friend void PrintTo(const PlacedBytesCase& c, std::ostream* os) { *os << c.name; }
};

constexpr std::array<unsigned char, 6> kMarkerBytes{'S', 0, 'P', 0, 'L', 0};

void PutBytes(std::span<unsigned char> bytes, std::size_t at, std::span<const unsigned char> what) {
  if (at < bytes.size()) {
    const std::span<unsigned char> room = bytes.subspan(at);
    std::copy_n(what.begin(), std::min(room.size(), what.size()), room.begin());
  }
}

// A marker with one byte changed: bytes 1 and 3 pass the vector filter, so
// only the whole comparison turns them away.
template <std::size_t kWrongByte>
void PutNearMiss(std::span<unsigned char> bytes, std::size_t at) {
  std::array<unsigned char, 6> nearMiss = kMarkerBytes;
  nearMiss[kWrongByte] = 'x';
  PutBytes(bytes, at, nearMiss);
}

class MarkerCopiesTest : public ::testing::TestWithParam<PlacedBytesCase> {};

// The copy FindMarker runs (AVX2 where the processor has it) and the
// portable copy both find what a plain search finds, for every size and
// position around the 32- and 64-byte steps of the search and every start
// of the bytes against those steps in memory.
TEST_P(MarkerCopiesTest, BothCopiesFindTheFirstWholeMarker) {
  const PlacedBytesCase& c = GetParam();
  alignas(64) std::array<unsigned char, 64 + 200> memory{};
  std::vector<std::size_t> sizes;
  for (const std::size_t step : {0u, 32u, 64u, 96u, 128u, 192u}) {
    for (std::size_t size = step < 7 ? 0 : step - 7; size <= step + 7; ++size) {
      sizes.push_back(size);
    }
  }
  for (const std::size_t alignment : {0u, 1u, 2u, 5u, 26u, 31u, 32u, 33u, 58u, 63u}) {
    for (const std::size_t size : sizes) {
      for (std::size_t at = 0; at <= size; ++at) {
        const std::span<unsigned char> bytes(memory.data() + alignment, size);
        std::fill(memory.begin(), memory.end(), c.background);
        c.place(bytes, at);
        const auto found =
            std::search(bytes.begin(), bytes.end(), kMarkerBytes.begin(), kMarkerBytes.end());
        const std::optional<std::size_t> expected =
            found == bytes.end() ? std::nullopt : std::optional<std::size_t>(found - bytes.begin());
        ASSERT_EQ(FindMarker(bytes), expected)
            << "size " << size << ", at " << at << ", alignment " << alignment;
        ASSERT_EQ(FindMarkerPortable(bytes), expected)
            << "size " << size << ", at " << at << ", alignment " << alignment;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, MarkerCopiesTest,
    ::testing::Values(
        PlacedBytesCase{"marker among zeros", 0,
                        [](auto bytes, auto at) { PutBytes(bytes, at, kMarkerBytes); }},
        PlacedBytesCase{"marker among S bytes", 'S',
                        [](auto bytes, auto at) { PutBytes(bytes, at, kMarkerBytes); }},
        PlacedBytesCase{"marker among 0xff", 0xff,
                        [](auto bytes, auto at) { PutBytes(bytes, at, kMarkerBytes); }},
        PlacedBytesCase{"second byte wrong", 0, PutNearMiss<1>},
        PlacedBytesCase{"fourth byte wrong", 0, PutNearMiss<3>},
        PlacedBytesCase{"last byte wrong", 0xff, PutNearMiss<5>},
        PlacedBytesCase{"first byte wrong", 0, PutNearMiss<0>},
        PlacedBytesCase{"near miss, then the marker a byte on", 0,
                        [](auto bytes, auto at) {
                          PutNearMiss<3>(bytes, at);
                          PutBytes(bytes, at + 1, kMarkerBytes);
                        }},
        PlacedBytesCase{"two markers, the later one placed first", 0,
                        [](auto bytes, auto at) {
                          PutBytes(bytes, at + 33, kMarkerBytes);
                          PutBytes(bytes, at, kMarkerBytes);
                        }},
        PlacedBytesCase{"marker cut short by the end", 0, [](auto bytes, auto at) {
                          const std::size_t length = std::min<std::size_t>(5, bytes.size());
                          PutBytes(bytes, bytes.size() - length,
                                   std::span(kMarkerBytes).first(length));
                          static_cast<void>(at);
                        }}));

}  // namespace
}  // namespace korvalin
