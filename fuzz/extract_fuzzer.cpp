// SPDX-License-Identifier: MIT
// Runs the extraction on arbitrary bytes and checks it against the plain
// reference: the literal byte-by-byte matcher and the model of the record
// rules. Any difference, crash or sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "ModelCheck.h"
#include "PackageBlocks.h"

namespace {

constexpr std::size_t kLargestInput = std::size_t{1} << 16;
constexpr std::size_t kLargestOutput = std::size_t{16} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) {
    return 0;
  }
  const std::span<const unsigned char> bytes(data, size);
  std::size_t outputSize = 0;
  for (const auto& file : korvalin::testing::RunModel(bytes).written) {
    outputSize += file.data.size();
  }
  if (outputSize > kLargestOutput) {
    return 0;  // nested records can multiply the output; not worth the disk
  }
  // Small blocks make markers and records straddle them (and, with two
  // threads, the segments searched ahead); a tight output limit on every
  // other input makes the limit's edge reachable.
  static constexpr std::size_t kBlockSizes[] = {7, 13, korvalin::PackageBlocks::kDefaultBlockSize};
  const std::size_t blockSize = kBlockSizes[(size / 2) % 3];
  const korvalin::testing::ModelLimit limit =
      size % 2 == 0 ? korvalin::testing::ModelLimit{} : korvalin::testing::ModelLimit{2, 64};
  const unsigned threads = (size / 6) % 2 == 0 ? 1 : 2;
  if (const std::string difference =
          korvalin::testing::CheckAgainstModel(bytes, blockSize, limit, threads);
      !difference.empty()) {
    std::fprintf(stderr, "%s\n", difference.c_str());
    std::abort();
  }
  return 0;
}
