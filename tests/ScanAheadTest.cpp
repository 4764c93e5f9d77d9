// SPDX-License-Identifier: MIT
// With a second thread, a helper finds the markers ahead of the scan, one
// segment at a time. The run must meet the same records, write the same
// files and end in the same error as with one thread, wherever the markers
// lie against the segments: across a segment's end, closer together than a
// record position, crowded past what the helper keeps, nested in records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ExtractError.h"
#include "ModelCheck.h"
#include "PackageBlocks.h"
#include "PackageBuilder.h"
#include "PackageReader.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

// Tiny blocks make tiny segments (kBlocksPerSegment blocks each), and a
// segment of these keeps at most 4 markers.
constexpr std::size_t kTinyBlock = 7;
constexpr std::size_t kTinySegment = PackageReader::kBlocksPerSegment * kTinyBlock;
constexpr std::size_t kSmallBlock = 16;
constexpr std::size_t kDefaultSegment =
    PackageReader::kBlocksPerSegment * PackageBlocks::kDefaultBlockSize;

// Filler up to `offset`, with bytes that never start a marker.
PackageBuilder& To(PackageBuilder& package, std::size_t offset) {
  return package.Fill(offset - package.Size(), 'x');
}

PackageBuilder StraddlingSegmentEnds() {
  PackageBuilder package;
  // After the ends of segments 1, 3, 5 and 6: the marker starts 5, 3 or 1
  // bytes before the end, or right at it.
  for (const auto& [segments, before] :
       {std::pair<std::size_t, std::size_t>{1, 5}, {3, 3}, {5, 1}, {6, 0}}) {
    const std::u16string name{u'r', static_cast<char16_t>(u'0' + segments)};
    To(package, segments * kTinySegment - before).Record(name, "data");
  }
  return package.Fill(kTinySegment, 'x');
}

PackageBuilder CloserThanARecordPosition() {
  PackageBuilder package;
  // A marker inside the skipped bytes of a record, across a segment's end:
  // the search goes on after it, so it is no record.
  PackageBuilder::Skipped skipped{};
  const std::string marker("S\0P\0L\0", 6);
  std::copy(marker.begin(), marker.end(), skipped.begin() + 4);
  To(package, kTinySegment - 12).Record(u"a", "1", skipped);
  // And one with the record position in the same segment.
  To(package, 2 * kTinySegment + 20).Record(u"d", "3", skipped);
  // Two records back to back, the second across a segment's end.
  To(package, 4 * kTinySegment - 30).Record(u"b", "").Record(u"c", "2");
  return package.Fill(2 * kTinySegment, 'x');
}

PackageBuilder CrowdedSegments() {
  // Records of 28 bytes: about 9 to a segment of 16-byte blocks, more than
  // the helper keeps.
  PackageBuilder package;
  package.Fill(3 * kSmallBlock * PackageReader::kBlocksPerSegment, 'x');
  for (int i = 0; i < 40; ++i) {
    package.Record(u"n", std::string(1, static_cast<char>('a' + i % 26)));
  }
  return package.Fill(300, 'x');
}

PackageBuilder SegmentFullOfMarkers() {
  // Bare markers one after another: the first is a record whose size field
  // lies inside the next marker, far too large.
  PackageBuilder package;
  package.Record(u"a", "first").Fill(2 * kTinySegment, 'x');
  for (int i = 0; i < 60; ++i) {
    package.Bytes(std::string_view("S\0P\0L\0", 6));
  }
  return package;
}

PackageBuilder NestedRecords() {
  PackageBuilder inner;
  inner.Record(u"inner", "in").Fill(kTinySegment, 'y').Record(u"inner2", "in2");
  PackageBuilder middle;
  middle.Fill(50, 'z')
      .Record(u"middle", std::string(inner.Data().begin(), inner.Data().end()))
      .Fill(kTinySegment, 'z');
  PackageBuilder package;
  package.Fill(90, 'x')
      .Record(u"outer", std::string(middle.Data().begin(), middle.Data().end()))
      .Fill(3 * kTinySegment, 'x')
      .Record(u"last", "end");
  return package;
}

PackageBuilder SmallerThanOneSegment() {
  PackageBuilder package;
  package.Record(u"a", "1").Record(u"b", "2");
  return package;
}

PackageBuilder Empty() { return {}; }

PackageBuilder LastRecordCutShort() {
  PackageBuilder package;
  package.Record(u"a", "first").Fill(4 * kTinySegment, 'x').Record(u"z", "last").DropLast(3);
  return package;
}

PackageBuilder DefaultSegments() {
  // Around the first and second ends of segments of the default size.
  PackageBuilder package;
  package.Record(u"first", "1");
  To(package, kDefaultSegment - 3).Record(u"across", std::string(5000, 'a'));
  To(package, 2 * kDefaultSegment - 200).Record(u"before", "2").Record(u"after", "3");
  return package.Fill(kDefaultSegment / 2, 'x').Record(u"last", "4");
}

struct ScanAheadCase {
  const char* description;
  std::size_t blockSize;
  PackageBuilder (*build)();
};

const ScanAheadCase kCases[] = {
    {"markers across segment ends", kTinyBlock, StraddlingSegmentEnds},
    {"markers closer than a record position", kTinyBlock, CloserThanARecordPosition},
    {"crowded segments", kSmallBlock, CrowdedSegments},
    {"a segment full of markers", kTinyBlock, SegmentFullOfMarkers},
    {"nested records", kTinyBlock, NestedRecords},
    {"smaller than one segment", kTinyBlock, SmallerThanOneSegment},
    {"empty", kTinyBlock, Empty},
    {"last record cut short", kTinyBlock, LastRecordCutShort},
    {"default segments", PackageBlocks::kDefaultBlockSize, DefaultSegments},
};

void PrintTo(const ScanAheadCase& scanCase, std::ostream* out) { *out << scanCase.description; }

std::string TestName(const ScanAheadCase& scanCase) {
  std::string name = scanCase.description;
  for (char& c : name) {
    c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name;
}

// The records a reader meets, one line each, and the error that ends the
// walk, if any.
std::vector<std::string> Walk(PackageReader& reader) {
  std::vector<std::string> met;
  try {
    while (const auto record = reader.NextRecord()) {
      met.push_back(std::to_string(record->markerOffset) + " " + std::to_string(record->dataSize) +
                    " " + record->storedName);
    }
  } catch (const ExtractError& error) {
    met.emplace_back(error.what());
  }
  return met;
}

// Whatever the helper does is used: it searches every segment itself, and the
// walk takes them from it.
class ScanAheadReaderTest : public ::testing::TestWithParam<ScanAheadCase> {};

TEST_P(ScanAheadReaderTest, HelperFindsWhatTheScanFinds) {
  const testing::TempFolder folder;
  const auto path = folder.Path() / "p.cil";
  const PackageBuilder package = GetParam().build();
  package.WriteTo(path);
  PackageReader alone(path, GetParam().blockSize);
  const std::vector<std::string> expected = Walk(alone);
  ScanAheadLayout layout = PackageReader::ScanAheadLayoutFor(GetParam().blockSize);
  layout.helperSearchesAll = true;
  PackageReader helped(path, GetParam().blockSize, layout);
  EXPECT_EQ(Walk(helped), expected);
}

INSTANTIATE_TEST_SUITE_P(Packages, ScanAheadReaderTest, ::testing::ValuesIn(kCases),
                         [](const auto& testCase) { return TestName(testCase.param); });

// The whole run, with and without the second thread, against the reference.
class ScanAheadTest : public ::testing::TestWithParam<std::tuple<ScanAheadCase, unsigned>> {};

TEST_P(ScanAheadTest, MeetsWhatTheReferenceMeets) {
  const auto& [scanCase, threads] = GetParam();
  const PackageBuilder package = scanCase.build();
  EXPECT_EQ(testing::CheckAgainstModel(package.Data(), scanCase.blockSize, {}, threads), "");
}

INSTANTIATE_TEST_SUITE_P(Packages, ScanAheadTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(1u, 2u)),
                         [](const auto& testCase) {
                           return TestName(std::get<0>(testCase.param)) + "_threads_" +
                                  std::to_string(std::get<1>(testCase.param));
                         });

}  // namespace
}  // namespace korvalin
