// SPDX-License-Identifier: MIT
// Packages built to make a run huge or slow, and runs side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "PackageBuilder.h"
#include "PackageReader.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::EntriesIn;
using testing::ErrorOf;
using testing::ReadWholeFile;
using testing::TempFolder;

// Two runs write one name at once, one large and one small: each leaves a
// whole file, so the name ends up holding one of them, never a mixture.
TEST(ConcurrentRunTest, TwoRunsIntoOneFolderLeaveAWholeFile) {
  const TempFolder packages;
  const TempFolder out;
  const std::string large(4 << 20, 'L');
  const std::string small(64 << 10, 's');
  PackageBuilder().Record(u"same.bin", large).WriteTo(packages / "large.cil");
  PackageBuilder().Record(u"same.bin", small).WriteTo(packages / "small.cil");
  for (int round = 0; round < 20; ++round) {
    const auto run = [&](const char* package) {
      SilentProgress progress;
      ExtractOptions options;
      options.outputFolder = out.Path();
      ExtractEmbeddedFiles(packages / package, progress, options);
    };
    std::thread first(run, "large.cil");
    std::thread second(run, "small.cil");
    first.join();
    second.join();
    const std::string result = ReadWholeFile(out / "same.bin");
    ASSERT_TRUE(result == large || result == small) << "round " << round << ": " << result.size();
    ASSERT_EQ(EntriesIn(out.Path()), std::set<std::string>{"same.bin"}) << "round " << round;
  }
}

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
  options.maxOutputRatio = 10;
  options.outputAllowance = 0;
  std::uint64_t written = 0;
  options.onRecord = [&](const EmbeddedRecord& record, const std::optional<std::string>&) {
    written += record.dataSize;
  };
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(packages / "bomb.cil", progress, options); }),
            "Output limit exceeded: the package writes more than 10 times its size");
  EXPECT_GT(written, 0u);
  EXPECT_LE(written, 10 * package.Size());
}

// A generous bound that only a return of the old quadratic cost (tens of
// seconds) would break.
constexpr auto kGenerous = std::chrono::seconds(15);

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

  const auto start = std::chrono::steady_clock::now();
  PackageReader reader(packages / "names.cil");
  std::size_t records = 0;
  while (const auto record = reader.NextRecord()) {
    ++records;
    ASSERT_EQ(record->storedName.size(), 50u * 3) << "record " << records;  // 50 units of U+4141
  }
  EXPECT_EQ(records, kRecords);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
}

// 16,000 records of one name, each kept as "name (n)".
TEST(HostilePackageTest, RenamingManyRecordsOfOneNameIsLinear) {
  const TempFolder packages;
  const TempFolder out;
  constexpr int kRecords = 16000;
  PackageBuilder package;
  for (int i = 0; i < kRecords; ++i) {
    package.Record(u"clip.wmf", "c");
  }
  package.WriteTo(packages / "same.cil");
  const auto start = std::chrono::steady_clock::now();
  SilentProgress progress;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.onConflict = OnConflict::rename;
  EXPECT_EQ(ExtractEmbeddedFiles(packages / "same.cil", progress, options), kRecords);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
  EXPECT_TRUE(fs::exists(out / "clip.wmf"));
  EXPECT_TRUE(fs::exists(out / ("clip (" + std::to_string(kRecords - 1) + ").wmf")));
  EXPECT_EQ(EntriesIn(out.Path()).size(), static_cast<std::size_t>(kRecords));
}

}  // namespace
}  // namespace korvalin
