// SPDX-License-Identifier: MIT
#include "ExtractEmbeddedFiles.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>

#include "ExtractError.h"
#include "OutputFile.h"
#include "OutputFileName.h"
#include "PackageReader.h"
#include "ProgressScale.h"
#include "RecordWriter.h"
#include "UsableProcessors.h"

namespace korvalin {
namespace {

// How much a run may write in all: a multiple of the package's size plus a
// fixed allowance, or no limit for a ratio of 0.
class OutputBudget {
 public:
  OutputBudget(std::uint64_t packageSize, std::uint64_t ratio, std::uint64_t allowance)
      : ratio_(ratio) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    limit_ = (ratio == 0 || packageSize > (most - allowance) / ratio)
                 ? most
                 : packageSize * ratio + allowance;
  }

  // Throws before a record would take the run past its limit.
  void Check(std::uint64_t totalAfterRecord) const {
    if (totalAfterRecord > limit_) {
      throw ExtractError::OutputLimitExceeded(ratio_);
    }
  }

 private:
  std::uint64_t ratio_;
  std::uint64_t limit_;
};

}  // namespace

std::int32_t ExtractEmbeddedFiles(const std::filesystem::path& path, TExtractProgress& progress,
                                  const ExtractOptions& options) {
  // Asked once: the reader's search ahead and the writer share the answer.
  const bool secondThread = UseSecondThread(options.threads);
  PackageReader reader(path, options.scanBlockSize, secondThread);
  const PackageFile& package = reader.File();
  if (options.onOpened) {
    options.onOpened(package);
  }
  const ProgressScale scale(reader.Size());
  const std::filesystem::path folder =
      options.outputFolder.empty() ? std::filesystem::path(".") : options.outputFolder;

  progress.SetMaximum(scale(reader.Size()));
  const OutputBudget budget(reader.Size(), options.maxOutputRatio, options.outputAllowance);
  std::uint64_t written = 0;
  std::int32_t count = 0;
  OutputFolder outputs(folder, package, options.keptFiles);
  // Files created for records that are not reported done yet. With the
  // second thread such a file may still wait to take its name, so a later
  // record of that name goes after it in any case (see OutputFolder::Create),
  // even when the name seems free: someone may have removed the file under
  // it, and the earlier one would then take the name from the later one.
  std::unordered_multiset<std::string> unfinished;
  // Every record is reported in package order, whichever thread wrote it.
  const auto report = [&](const EmbeddedRecord& record, RecordWriter::Outcome outcome,
                          const std::string& name) {
    switch (outcome) {
      case RecordWriter::Outcome::leftOut:
        if (options.onLeftOut) {
          options.onLeftOut(record, name);
        }
        return;
      case RecordWriter::Outcome::skipped:
        if (options.onRecord) {
          options.onRecord(record, std::nullopt);
        }
        return;
      case RecordWriter::Outcome::written:
        if (const auto it = unfinished.find(name); it != unfinished.end()) {
          unfinished.erase(it);
        }
        ++count;
        if (options.onRecord) {
          options.onRecord(record, name);
        }
        progress.ShowCount(count);
        progress.SetProgress(scale(record.recordPosition));
        progress.PumpEvents();
        return;
    }
  };
  RecordWriter writer(package, options.stop, secondThread, report);
  const auto stopRequested = [&options] { return options.stop != nullptr && options.stop->load(); };
  try {
    while (const auto record = reader.NextRecord()) {
      if (stopRequested()) {
        throw RunInterrupted();
      }
      // A record left out is not looked at further, even when its name
      // could not be written.
      if (options.select) {
        if (std::string candidate = OutputNameCandidate(record->storedName);
            !options.select(*record, candidate)) {
          writer.LeaveOut(*record, candidate);
          continue;
        }
      }
      const std::string name = OutputFileName(record->storedName);
      written += record->dataSize;
      budget.Check(written);
      std::optional<OutputFile> output =
          outputs.Create(name, options.onConflict, unfinished.contains(name));
      if (output) {
        unfinished.insert(output->Name());
      }
      // The scan has usually read the start of the data already.
      HeldBytes resident = reader.Held(record->DataOffset());
      resident.bytes =
          resident.bytes.first(std::min<std::size_t>(resident.bytes.size(), record->dataSize));
      if (resident.bytes.empty()) {
        resident = {};  // nothing to keep the block for
      }
      writer.Write(*record, std::move(output), std::move(resident));
      // Once files are written on the second processor, searching ahead on
      // it too costs more than it saves: the run reads around every record
      // anyway.
      if (writer.WritingInBackground()) {
        reader.StopSearchingAhead();
      }
    }
  } catch (const ExtractError&) {
    // The records before this one are written first, as if one at a time;
    // a failure among them is the one to report.
    writer.Finish();
    throw;
  } catch (const RunInterrupted&) {
    writer.Finish();
    throw;
  }
  writer.Finish();
  progress.FillProgress();
  return count;
}

}  // namespace korvalin
