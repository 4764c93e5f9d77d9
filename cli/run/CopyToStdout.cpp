// SPDX-License-Identifier: MIT
#include "CopyToStdout.h"

#include "OutputBudget.h"
#include "OutputFileName.h"
#include "PackageRange.h"
#include "PackageReader.h"
#include "PathIdentity.h"
#include "RunError.h"

namespace korvalin::cli {

std::int64_t CopyRecordsToStdout(const std::filesystem::path& path, const Selection& selection,
                                 const CliOptions& options, Report& report) {
  PackageReader reader(path);
  // As cat refuses its input as its output: the package is never changed.
  if (IdentityOfStandardOutput() == reader.File().Identity()) {
    throw RunError("standard output is this package: nothing is written into it");
  }
  OutputBudget budget(reader.Size(), options.outputLimit);
  std::int64_t count = 0;
  bool any = false;
  while (const auto record = reader.NextRecord()) {
    any = true;
    if (!selection.Takes(SelectionName(record->storedName))) {
      continue;
    }
    budget.Spend(record->dataSize);
    ReadRecordData(reader.File(), *record,
                   [&report](std::span<const unsigned char> bytes) { report.Data(bytes); });
    ++count;
  }
  if (!any) {
    report.NoRecords();
  }
  return count;
}

}  // namespace korvalin::cli
