// SPDX-License-Identifier: MIT
// The marker search on bytes in memory: the block search against the literal
// byte-by-byte matcher, on the same packages, with their speed ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MarkerSearch.h"
#include "ReferenceModel.h"

namespace {

// 64 MiB of random bytes with a near miss ("S\0P\0L" and a non-zero byte)
// every `spacing` bytes and no marker.
const std::vector<unsigned char>& Package(std::size_t spacing) {
  static std::map<std::size_t, std::vector<unsigned char>> packages;
  auto& bytes = packages[spacing];
  if (bytes.empty()) {
    bytes.resize(std::size_t{64} << 20);
    std::mt19937 random(3);
    for (auto& byte : bytes) {
      byte = static_cast<unsigned char>(random());
    }
    for (std::size_t i = 0; i + 6 <= bytes.size(); i += spacing) {
      const unsigned char nearMiss[] = {0x53, 0x00, 0x50, 0x00, 0x4C, 0x01};
      std::copy(std::begin(nearMiss), std::end(nearMiss), bytes.begin() + static_cast<long>(i));
    }
  }
  return bytes;
}

void BlockSearch(benchmark::State& state) {
  const auto& bytes = Package(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvalin::FindMarker(bytes));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void LiteralMatcher(benchmark::State& state) {
  const auto& bytes = Package(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(korvalin::testing::LiteralMarkerOffsets(bytes));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(BlockSearch)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(LiteralMatcher)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

// Prints the usual table, then each block search's speed-up over the literal
// matcher on the same package.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %14s\n", "package", "block/literal");
    for (const char* spacing : {"64", "4096"}) {
      const double block = seconds_["BlockSearch/" + std::string(spacing)];
      const double literal = seconds_["LiteralMatcher/" + std::string(spacing)];
      if (block > 0 && literal > 0) {
        std::printf("near miss every %-5s bytes %12.1fx faster\n", spacing, literal / block);
      }
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
