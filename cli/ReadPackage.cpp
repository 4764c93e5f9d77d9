// SPDX-License-Identifier: MIT
#include "ReadPackage.h"

#include <limits>

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "ExtractPackage.h"
#include "OutputFileName.h"
#include "PathIdentity.h"
#include "RecordData.h"

namespace korvalin::cli {

// OutputFileName throws ExtractError for a stored name that cannot be made into an output name;
// catching it here turns that into an empty result, so listing and matching go on with the next
// record instead of ending the run.
std::optional<std::string> ValidOutputName(const EmbeddedRecord& record) {
  try {
    return OutputFileName(record.storedName);
  } catch (const ExtractError&) {
    return std::nullopt;
  }
}

// Reads the records in package order and reports every one, taken or not; only the records the
// selection takes add to the count and the byte total.
std::int64_t ListRecords(const std::filesystem::path& path, const Selection& selection,
                         Report& report) {
  PackageReader reader(path);
  report.ListHeader();
  std::int64_t count = 0;
  std::uint64_t bytes = 0;
  while (const auto record = reader.NextRecord()) {
    const std::optional<std::string> outputName = ValidOutputName(*record);
    // A record with no valid output name is matched by its stored name instead, so a selection can
    // still name it.
    const bool selected = selection.Takes(outputName.value_or(record->storedName));
    report.Listed(*record, outputName, ContentTypeOf(reader.File(), *record), selected);
    if (selected) {
      ++count;
      bytes += record->dataSize;
    }
  }
  report.ListTotals(count, bytes);
  return count;
}

std::int64_t CopyRecordsToStdout(const std::filesystem::path& path, const Selection& selection,
                                 const CliOptions& options, Report& report) {
  PackageReader reader(path);
  // As cat refuses its input as its output: the package is never changed.
  if (IdentityOfStandardOutput() == reader.File().Identity()) {
    throw RunError("standard output is this package: nothing is written into it");
  }
  const std::uint64_t size = reader.File().Size();
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t ratio = options.maxOutputRatio;
  // The limit is size × ratio plus kOutputAllowance, and a ratio of 0 means no limit. The division
  // test keeps the product from overflowing: when size exceeds (max − allowance) / ratio, the
  // limit becomes the largest value. For example, a 1000-byte package with ratio 10 allows 10000 +
  // kOutputAllowance bytes.
  const std::uint64_t limit = (ratio == 0 || size > (most - kOutputAllowance) / ratio)
                                  ? most
                                  : size * ratio + kOutputAllowance;
  std::uint64_t written = 0;
  std::int64_t count = 0;
  while (const auto record = reader.NextRecord()) {
    if (!selection.Takes(ValidOutputName(*record).value_or(record->storedName))) {
      continue;
    }
    // The sum is checked against the declared sizes before the record is read, so the record that
    // would cross the limit writes none of its bytes.
    written += record->dataSize;
    if (written > limit) {
      throw ExtractError::OutputLimitExceeded(ratio);
    }
    ReadRecordData(reader.File(), *record,
                   [&report](std::span<const unsigned char> bytes) { report.Data(bytes); });
    ++count;
  }
  return count;
}

}  // namespace korvalin::cli
