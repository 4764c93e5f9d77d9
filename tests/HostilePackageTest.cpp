// SPDX-License-Identifier: MIT
// Packages built to make a run huge or slow.
#include <gtest/gtest.h>

#include <chrono>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "PackageBuilder.h"
#include "PackageReader.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::TempFolder;

// A marker every 30 bytes, each record's data running to the end: the
// output grows with the square of the package. The run stops at the limit,
// having written no more than it.
TEST(OutputLimitTest, NestedRecordsStopAtTheLimit) {
  const TempFolder packages;
  const TempFolder out;
  constexpr std::size_t kRecords = 2000;
  constexpr std::size_t kStride = 30;
  constexpr std::size_t kDataEnd = kRecords * kStride;
  PackageBuilder package;
  for (std::size_t i = 0; i < kRecords; ++i) {
    const std::size_t dataOffset = package.Size() + 24;
    package.RecordHeader(static_cast<std::uint32_t>(kDataEnd - dataOffset)).Fill(kStride - 24, 'd');
  }
  package.Name(u"n");  // the name of every record, which overwrite one another
  package.WriteTo(packages / "bomb.cil");

  SilentProgress progress;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.outputLimit = {10, 0};
  std::uint64_t written = 0;
  options.onRecord = [&](const EmbeddedRecord& record, const RecordOutcome&) {
    written += record.dataSize;
  };
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(packages / "bomb.cil", progress, options); }),
            "Output limit exceeded: the package writes more than 10 times its size (" +
                std::to_string(10 * package.Size()) + " bytes)");
  EXPECT_GT(written, 0u);
  EXPECT_LE(written, 10 * package.Size());
}

// A generous bound that only a return of the old quadratic cost (tens of
// seconds) would break.
constexpr auto kGenerous = std::chrono::seconds(15);

// Reads every record of `package`, each named by 50 units of U+4141 ("AA"),
// within the generous bound.
void ExpectLongNamesReadInTime(const std::filesystem::path& package, std::size_t expected) {
  const auto start = std::chrono::steady_clock::now();
  PackageReader reader(package);
  std::size_t records = 0;
  while (const auto record = reader.NextRecord()) {
    ++records;
    ASSERT_EQ(record->storedName.size(), 50u * 3) << "record " << records;
  }
  EXPECT_EQ(records, expected);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
}

// 16,384 records whose names all run into one name of half a megabyte.
TEST(HostilePackageTest, OverlappingLongNamesAreReadInLinearTime) {
  const TempFolder packages;
  constexpr std::size_t kRecords = 16384;
  constexpr std::size_t kStride = 32;
  constexpr std::size_t kNameStart = kRecords * kStride;
  constexpr std::size_t kNameBytes = 540 << 10;
  // Data sizes whose bytes hold no zero unit at the names' parity: every
  // name begins inside the long run of 'A' bytes.
  constexpr std::uint32_t kDataSize = 0x00080101;
  PackageBuilder package;
  for (std::size_t i = 0; i < kRecords; ++i) {
    package
        .RecordHeader(kDataSize, PackageBuilder::Skipped{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})
        .Fill(kStride - 24, 1);
  }
  package.Fill(kNameBytes, 'A').Fill(1, 'A').Fill(2, 0);
  ASSERT_GT(package.Size(), kNameStart + 24 + kDataSize);
  package.WriteTo(packages / "names.cil");

  ExpectLongNamesReadInTime(packages / "names.cil", kRecords);
}

// Each record's name starts two bytes before the one of the record before,
// inside one long run without a zero unit: a search that remembered only the
// last stretch would read the run again for every record.
TEST(HostilePackageTest, NamesStartingEarlierEachTimeAreReadInLinearTime) {
  const TempFolder packages;
  constexpr std::size_t kRecords = 40000;
  constexpr std::size_t kHeader = 24;
  constexpr std::size_t kRunStart = kRecords * kHeader + 2 * kRecords + 64;
  constexpr std::size_t kRunBytes = 1 << 20;
  PackageBuilder package;
  for (std::size_t i = 0; i < kRecords; ++i) {
    const std::size_t nameStart = kRunStart - 2 * i;
    package.RecordHeader(static_cast<std::uint32_t>(nameStart - (kHeader * i + kHeader)),
                         PackageBuilder::Skipped{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  }
  package.Fill(kRunStart + kRunBytes - package.Size(), 'A').Fill(2, 0);
  package.WriteTo(packages / "names.cil");

  ExpectLongNamesReadInTime(packages / "names.cil", kRecords);
}

}  // namespace
}  // namespace korvalin
