// Runs the extraction on arbitrary bytes and checks it against the plain
// reference: the literal byte-by-byte matcher and the model of the record
// rules. Any difference, crash or sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "MarkerScanner.h"
#include "ReferenceModel.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLargestInput = std::size_t{1} << 16;
constexpr std::size_t kLargestOutput = std::size_t{16} << 20;

// One scratch folder for the whole fuzzing process, removed at its end.
const fs::path& Scratch() {
  static const korvalin::testing::TempFolder folder;
  return folder.Path();
}

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kLargestInput) {
    return 0;
  }
  const std::span<const unsigned char> bytes(data, size);
  const korvalin::testing::ModelRun model = korvalin::testing::RunModel(bytes);
  std::size_t outputSize = 0;
  for (const auto& file : model.written) {
    outputSize += file.data.size();
  }
  if (outputSize > kLargestOutput) {
    return 0;  // nested records can multiply the output; not worth the disk
  }

  const fs::path package = Scratch() / "package.cil";
  const fs::path out = Scratch() / "out";
  fs::remove_all(out);
  fs::create_directories(out);
  {
    std::ofstream file(package, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  // The scanner, with a block small enough that markers straddle blocks.
  {
    const korvalin::PackageFile file(package);
    korvalin::MarkerScanner scanner(file, 7);
    std::vector<std::uint64_t> found;
    for (auto at = scanner.FindFrom(0); at; at = scanner.FindFrom(*at + 20)) {
      found.push_back(*at);
    }
    Check(found == korvalin::testing::LiteralMarkerOffsets(bytes));
  }

  // The whole run.
  korvalin::SilentProgress progress;
  korvalin::ExtractOptions options;
  options.outputFolder = out;
  // Every other input with small blocks, so that records straddle them.
  options.scanBlockSize = size % 2 == 0 ? korvalin::MarkerScanner::kDefaultBlockSize : 13;
  std::string error;
  std::int32_t count = -1;
  try {
    count = korvalin::ExtractEmbeddedFiles(package, progress, options);
  } catch (const korvalin::ExtractError& failure) {
    error = failure.what();
  }
  Check(error == model.error.value_or(""));
  if (!model.error) {
    Check(count == static_cast<std::int32_t>(model.written.size()));
  }
  std::map<std::string, std::string> expected;
  for (const auto& file : model.written) {
    expected[file.name] = file.data;
  }
  Check(korvalin::testing::FilesIn(out) == expected);
  return 0;
}
