// SPDX-License-Identifier: MIT
// Replays saved fuzzer inputs through the fuzz target, for builds without
// libFuzzer: every file under the folders given on the command line. With -v
// each input is named before it runs, so a failing one can be found.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  int replayed = 0;
  const bool verbose = argc > 1 && std::string_view(argv[1]) == "-v";
  for (int i = verbose ? 2 : 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
      if (!entry.is_regular_file()) {
        continue;
      }
      if (verbose) {
        std::fprintf(stderr, "%s\n", entry.path().filename().string().c_str());
      }
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  std::printf("replayed %d inputs\n", replayed);
  return replayed > 0 ? 0 : 1;
}
