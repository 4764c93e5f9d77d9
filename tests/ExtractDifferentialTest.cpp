// SPDX-License-Identifier: MIT
// Random packages run through the real extraction and through the plain
// reference model must give the same files, count and error.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "ModelCheck.h"
#include "PackageBlocks.h"
#include "PackageBuilder.h"

namespace korvalin {
namespace {

class RandomPackages {
 public:
  explicit RandomPackages(unsigned seed) : random_(seed) {}

  PackageBuilder Next() {
    PackageBuilder package;
    const bool withMarkerPieces = Chance(2);
    const int pieces = Between(0, 12);
    for (int i = 0; i < pieces; ++i) {
      if (Chance(2)) {
        package.Record(Name(), Data(), Skipped());
      } else {
        Noise(package, withMarkerPieces);
      }
    }
    if (Chance(8)) {
      package.RecordHeader(
          static_cast<std::uint32_t>(Between(0, 100)));  // may end the package short
    }
    return package;
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }
  bool Chance(int oneIn) { return Between(1, oneIn) == 1; }

  std::u16string Name() {
    static const std::vector<std::u16string> names{
        u"a.wmf",
        u"B.BMP",
        u"Clips\\c.txt",
        u"C:\\x\\a.wmf",
        u"C:d",
        u"x/y/e",
        std::u16string(60, u'n'),
        std::u16string{u'f', char16_t{0xD83D}, char16_t{0xDE00}},
        std::u16string{char16_t{0xDC00}, u'g'},
        u"",
        u".",
        u"h\\.."};
    // Mostly good names, so that runs get somewhere before a bad one.
    return names[static_cast<std::size_t>(Chance(10) ? Between(9, 11) : Between(0, 8))];
  }

  std::string Data() {
    std::string data(static_cast<std::size_t>(Between(0, 40)), '\0');
    for (char& byte : data) {
      byte = static_cast<char>(Between(0, 255));
    }
    if (Chance(6)) {
      // An embedded file that holds a record of its own.
      PackageBuilder inner;
      inner.Record(u"inner", "in");
      data.insert(data.size() / 2, std::string(inner.Data().begin(), inner.Data().end()));
    }
    return data;
  }

  PackageBuilder::Skipped Skipped() {
    PackageBuilder::Skipped skipped{};
    for (auto& byte : skipped) {
      byte = static_cast<unsigned char>(Chance(3) ? 0x53 : Between(0, 255));
    }
    return skipped;
  }

  void Noise(PackageBuilder& package, bool withMarkerPieces) {
    static const std::string_view marker("S\0P\0L\0", 6);
    const int length = Between(1, 30);
    for (int i = 0; i < length; ++i) {
      if (withMarkerPieces && Chance(4)) {
        package.Bytes(marker.substr(0, static_cast<std::size_t>(Between(1, 6))));
      } else {
        package.Fill(1, static_cast<unsigned char>(Between(0x54, 0xFF)));  // never starts a marker
      }
    }
  }

  std::mt19937 random_;
};

// Small blocks make records straddle them: the data then comes partly from
// the block in memory and partly from the file. With two threads, small
// blocks make small segments of the search ahead, so that markers straddle
// those too and crowded segments are left to the scan.
class ExtractDifferentialTest : public ::testing::TestWithParam<std::tuple<std::size_t, unsigned>> {
};

TEST_P(ExtractDifferentialTest, MatchesTheReferenceModel) {
  const auto [blockSize, threads] = GetParam();
  RandomPackages packages(4242);
  int succeeded = 0;
  int failed = 0;
  for (int round = 0; round < 400; ++round) {
    const PackageBuilder package = packages.Next();
    ASSERT_EQ(testing::CheckAgainstModel(package.Data(), blockSize, {}, threads), "")
        << "round " << round;
    (testing::RunModel(package.Data()).error ? failed : succeeded) += 1;
  }
  // The generator must exercise both outcomes to mean anything.
  EXPECT_GT(succeeded, 100);
  EXPECT_GT(failed, 40);
}

INSTANTIATE_TEST_SUITE_P(ScanBlocks, ExtractDifferentialTest,
                         ::testing::Combine(::testing::Values(std::size_t{7}, std::size_t{64},
                                                              PackageBlocks::kDefaultBlockSize),
                                            ::testing::Values(1u, 2u)));

}  // namespace
}  // namespace korvalin
