// SPDX-License-Identifier: MIT
#include "ExtractEmbeddedFiles.h"

#include <limits>
#include <memory>
#include <new>

#include "ExtractError.h"
#include "OutputFileName.h"
#include "OutputFolder.h"
#include "PackageReader.h"
#include "RecordSinkFor.h"
#include "RunInterrupted.h"

namespace korvalin {
namespace {

// Package offsets onto the 32-bit range the progress operations take.
// Offsets of packages under 2 GiB pass unchanged; larger packages are
// divided by a power of two, so the bar still runs from empty to full.
class ProgressScale {
 public:
  explicit ProgressScale(std::uint64_t total) {
    while ((total >> shift_) > std::numeric_limits<std::int32_t>::max()) {
      ++shift_;
    }
  }

  std::int32_t operator()(std::uint64_t offset) const {
    return static_cast<std::int32_t>(offset >> shift_);
  }

 private:
  unsigned shift_ = 0;
};

}  // namespace

std::int32_t ExtractEmbeddedFiles(const std::filesystem::path& path, TExtractProgress& progress,
                                  const ExtractOptions& options) {
  PackageReader reader(path, options.scanBlockSize);
  const PackageFile& package = reader.File();
  const auto budget = std::make_shared<OutputBudget>(reader.Size(), options.outputLimit);
  if (options.onOpened) {
    options.onOpened(package, budget);
  }
  const ProgressScale scale(reader.Size());
  progress.SetMaximum(scale(reader.Size()));
  OutputFolder folder(options.outputFolder.empty() ? "." : options.outputFolder, package,
                      options.keptFiles);

  std::int32_t count = 0;
  const auto report = [&](const EmbeddedRecord& record, const RecordOutcome& outcome) {
    if (outcome.kind == RecordOutcome::Kind::written) {
      ++count;
    }
    if (options.onRecord) {
      options.onRecord(record, outcome);
    }
    if (outcome.kind == RecordOutcome::Kind::written) {
      progress.ShowCount(count);
      progress.SetProgress(scale(record.recordPosition));
      progress.PumpEvents();
    }
  };
  const std::unique_ptr<RecordSink> sink =
      RecordSinkFor(options.threads, folder, options.onConflict, package, options.stop, report);

  try {
    while (const auto record = reader.NextRecord()) {
      if (options.stop != nullptr && options.stop->load()) {
        throw RunInterrupted();
      }
      // A record left out is not looked at further, even when its name
      // could not be written.
      const std::string selectionName = SelectionName(record->storedName);
      if (options.select && !options.select(*record, selectionName)) {
        sink->LeaveOut(*record, selectionName);
        continue;
      }
      try {
        const std::string name = OutputFileName(record->storedName);
        budget->Spend(record->dataSize);
        sink->Take(*record, name, reader.DataInMemory(*record));
      } catch (ExtractError& error) {
        error.AtRecord(*record);
        throw;
      } catch (const std::bad_alloc&) {
        ExtractError error = ExtractError::OutOfMemory();
        error.AtRecord(*record);
        throw error;
      }
    }
  } catch (const ExtractError&) {
    // The records before this one are written first, as if one at a time;
    // a failure among them is the one to report.
    sink->Flush();
    throw;
  } catch (const RunInterrupted&) {
    sink->Flush();
    throw;
  }
  sink->Flush();
  progress.FillProgress();
  return count;
}

}  // namespace korvalin
