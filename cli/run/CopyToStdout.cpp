// SPDX-License-Identifier: MIT
#include "CopyToStdout.h"

#include "DrawingToSvg.h"
#include "Metafile.h"
#include "OutputBudget.h"
#include "OutputFileName.h"
#include "PackageRange.h"
#include "PackageReader.h"
#include "PathIdentity.h"
#include "RecordData.h"
#include "RunError.h"
#include "RunInterrupted.h"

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
  std::int64_t drawings = 0;
  std::int64_t converted = 0;
  while (const auto record = reader.NextRecord()) {
    any = true;
    const std::string name = SelectionName(record->storedName);
    if (!selection.Takes(name)) {
      continue;
    }
    // With --convert svg a drawing's SVG takes the place of its data; one
    // that cannot be converted gives nothing, and a warning.
    if (options.convertToSvg && IsDrawing(ContentTypeOf(reader.File(), *record))) {
      ++drawings;
      try {
        const std::string svg = DrawingToSvg(reader.File(), *record, options.stop);
        budget.Spend(svg.size());
        report.Data(std::span(reinterpret_cast<const unsigned char*>(svg.data()), svg.size()));
        ++converted;
        ++count;
      } catch (const MetafileStopped&) {
        throw RunInterrupted();
      } catch (const MetafileError& error) {
        report.NotConverted(name, SvgNameFor(name), error.what());
      }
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
  if (options.convertToSvg) {
    report.Drawings(converted, drawings);
  }
  return count;
}

}  // namespace korvalin::cli
