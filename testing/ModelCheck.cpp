// SPDX-License-Identifier: MIT
#include "ModelCheck.h"

#include <algorithm>
#include <map>

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "MarkerSearch.h"
#include "RecordLayout.h"
#include "TempFolder.h"

namespace korvalin::testing {

std::vector<std::uint64_t> ScanMarkers(const std::filesystem::path& package,
                                       std::size_t blockSize) {
  // PackageBlocks hands FindMarkerFrom the package blockSize bytes at a time, so each block size
  // puts the block edges in different places under the same search.
  const PackageFile file(package);
  PackageBlocks blocks(file, blockSize);
  std::vector<std::uint64_t> found;
  // Each search resumes at the record position after the marker just found, the same jump
  // LiteralMarkerOffsets makes, so the two lists can be compared element by element.
  for (auto at = FindMarkerFrom(blocks, 0); at;
       at = FindMarkerFrom(blocks, *at + kRecordPositionOffset)) {
    found.push_back(*at);
  }
  return found;
}

std::string CheckAgainstModel(std::span<const unsigned char> bytes, std::size_t blockSize,
                              const ModelLimit& limit, unsigned threads) {
  const TempFolder folder;
  const std::filesystem::path package = folder / "p.cil";
  const std::filesystem::path out = folder / "out";
  std::filesystem::create_directory(out);
  WriteWholeFile(package, bytes);

  if (ScanMarkers(package, blockSize) != LiteralMarkerOffsets(bytes)) {
    return "the marker scan differs from the literal matcher";
  }

  const ModelRun model = RunModel(bytes, limit);
  SilentProgress progress;
  ExtractOptions options;
  options.outputFolder = out;
  options.scanBlockSize = blockSize;
  options.outputLimit = {limit.ratio, limit.allowance};
  options.threads = threads;
  std::vector<std::uint64_t> met;
  // Returning true keeps every record; the callback only logs, in order, the marker offset of each
  // record the run reaches.
  options.select = [&met](const EmbeddedRecord& record, const std::string&) {
    met.push_back(record.markerOffset);
    return true;
  };
  std::string error = "(no error)";
  std::int32_t count = -1;
  try {
    count = ExtractEmbeddedFiles(package, progress, options);
  } catch (const ExtractError& failure) {
    error = failure.what();
  }
  // Every record up to the one that fails, if any, in the literal order.
  const std::vector<std::uint64_t> literal = LiteralMarkerOffsets(bytes);
  // met must be a prefix of the literal list. A failing run may stop early, but a run with no
  // error must have met every marker: literal {0, 40} with met {0} passes only when an error was
  // thrown.
  if (met.size() > literal.size() || !std::equal(met.begin(), met.end(), literal.begin()) ||
      (error == "(no error)" && met.size() != literal.size())) {
    return "the records met differ from the literal matcher's";
  }
  if (error != model.error.value_or("(no error)")) {
    return "error \"" + error + "\", the model's \"" + model.error.value_or("(no error)") + "\"";
  }
  // count keeps its -1 when the run throws, so it is compared only when the model expects success.
  if (!model.error && count != static_cast<std::int32_t>(model.written.size())) {
    return "count " + std::to_string(count) + ", the model's " +
           std::to_string(model.written.size());
  }
  // Keyed by name, so when two records share a name, the later record's data is the one expected.
  std::map<std::string, std::string> expected;
  for (const auto& file : model.written) {
    expected[file.name] = file.data;
  }
  if (FilesIn(out) != expected) {
    return "the written files differ from the model's";
  }
  return "";
}

}  // namespace korvalin::testing
