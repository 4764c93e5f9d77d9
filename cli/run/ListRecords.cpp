// SPDX-License-Identifier: MIT
#include "ListRecords.h"

#include "OutputFileName.h"
#include "PackageReader.h"
#include "RecordData.h"

namespace korvalin::cli {

std::int64_t ListRecords(const std::filesystem::path& path, const Selection& selection,
                         Report& report) {
  PackageReader reader(path);
  // The header and the totals are reported even for a package with no records.
  report.ListHeader();
  std::int64_t count = 0;
  std::uint64_t bytes = 0;
  bool any = false;
  while (const auto record = reader.NextRecord()) {
    any = true;
    // The name is the same SelectionName that copying and extraction match against.
    const bool selected = selection.Takes(SelectionName(record->storedName));
    // Every record is passed on with its selected flag, and Report decides by format which ones
    // appear.
    report.Listed(*record, ValidOutputFileName(record->storedName),
                  ContentTypeOf(reader.File(), *record), selected);
    if (selected) {
      ++count;
      // Only selected records count toward the totals, and bytes sums their stored data sizes.
      bytes += record->dataSize;
    }
  }
  if (!any) {
    report.NoRecords();
  }
  report.ListTotals(count, bytes);
  return count;
}

}  // namespace korvalin::cli
