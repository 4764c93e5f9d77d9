// SPDX-License-Identifier: MIT
// A package that shrinks while the scan is still inside it, far from the next
// record: the run ends in a read error when the scan reaches the new end,
// instead of taking the missing part for the package's end and reporting
// success, and it leaves the package neither open nor changed further. With
// one thread and with a second one searching ahead.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "Meddler.h"
#include "PackageBuilder.h"
#include "PackageReader.h"
#include "RecordingProgress.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

using testing::ErrorOf;
using testing::FilesIn;
using testing::IsOpenHere;
using testing::Meddler;
using testing::TempFolder;
using Files = std::map<std::string, std::string>;

constexpr std::size_t kMebibyte = std::size_t{1} << 20;

struct ShrinkCase {
  const char* description;
  std::size_t scanBlockSize;
  std::uintmax_t shrinkTo;
};

void PrintTo(const ShrinkCase& shrink, std::ostream* out) { *out << shrink.description; }

std::string TestName(const char* description, unsigned threads) {
  std::string name = description;
  for (char& c : name) {
    c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  }
  return name + "_threads_" + std::to_string(threads);
}

// The run's threads: as the processors allow, and a second one always.
class ShrinkingPackageTest : public ::testing::TestWithParam<std::tuple<ShrinkCase, unsigned>> {};

TEST_P(ShrinkingPackageTest, ShrinkAheadOfTheScanIsAReadError) {
  const auto& [shrink, threads] = GetParam();
  const TempFolder folder;
  const TempFolder out;
  const auto package = folder.Path() / "p.cil";
  // Three blocks of the default size without a marker, then the last record.
  PackageBuilder()
      .Record(u"a", "first")
      .Fill(3 * PackageBlocks::kDefaultBlockSize, 'x')
      .Record(u"z", "last")
      .WriteTo(package);
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.scanBlockSize = shrink.scanBlockSize;
  options.threads = threads;
  Meddler progress([&] { std::filesystem::resize_file(package, shrink.shrinkTo); });
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(package, progress, options); }),
            "Stream read error");
  EXPECT_EQ(FilesIn(out.Path()), (Files{{"a", "first"}}));
  EXPECT_FALSE(IsOpenHere(package));
  EXPECT_EQ(std::filesystem::file_size(package), shrink.shrinkTo);
}

INSTANTIATE_TEST_SUITE_P(
    Shrinks, ShrinkingPackageTest,
    ::testing::Combine(
        ::testing::Values(
            ShrinkCase{"default block, to a page", PackageBlocks::kDefaultBlockSize, 4096},
            ShrinkCase{"default block, into the second block", PackageBlocks::kDefaultBlockSize,
                       PackageBlocks::kDefaultBlockSize + 4096},
            ShrinkCase{"default block, to nothing", PackageBlocks::kDefaultBlockSize, 0},
            ShrinkCase{"small block, to a page", 64 << 10, 4096},
            ShrinkCase{"small block, to nothing", 64 << 10, 0},
            ShrinkCase{"tiny block, just past the first record", 7, 64}),
        ::testing::Values(0u, 2u)),
    [](const auto& testCase) {
      return TestName(std::get<0>(testCase.param).description, std::get<1>(testCase.param));
    });

}  // namespace
}  // namespace korvalin
