// SPDX-License-Identifier: MIT
#include "RunPackage.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "EmbeddedName.h"
#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "PackageFolder.h"
#include "Printable.h"
#include "RecordData.h"
#include "Report.h"
#include "Selection.h"
#include "StandardInputPackage.h"
#include "SystemFolder.h"
#include "TerminalProgress.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

// A failure of the CLI's own, around the engine's.
class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The output folder could not be made.
struct FolderError {
  std::string message;
  std::error_code reason;
};

// The name a record is matched and listed by: its output name, or its
// stored name when it has no valid output name.
std::optional<std::string> ValidOutputName(const EmbeddedRecord& record) {
  try {
    return OutputFileName(record.storedName);
  } catch (const ExtractError&) {
    return std::nullopt;
  }
}

// The system's reason as one line: Windows ends its texts with ".\r\n".
std::string ReasonText(std::error_code reason) {
  if (!reason) {
    return {};
  }
  std::string text = reason.message();
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

std::int64_t ListRecords(const std::filesystem::path& path, const Selection& selection,
                         Report& report) {
  PackageReader reader(path);
  report.ListHeader();
  std::int64_t count = 0;
  std::uint64_t bytes = 0;
  while (const auto record = reader.NextRecord()) {
    const std::optional<std::string> outputName = ValidOutputName(*record);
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

// The data of the selected records, one after another, held to the same
// output limit as an extraction.
std::int64_t CopyRecordsToStdout(const std::filesystem::path& path, const Selection& selection,
                                 const CliOptions& options, Report& report) {
  PackageReader reader(path);
  const std::uint64_t size = reader.File().Size();
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t ratio = options.maxOutputRatio;
  const std::uint64_t limit = (ratio == 0 || size > (most - kOutputAllowance) / ratio)
                                  ? most
                                  : size * ratio + kOutputAllowance;
  std::uint64_t written = 0;
  std::int64_t count = 0;
  while (const auto record = reader.NextRecord()) {
    if (!selection.Takes(ValidOutputName(*record).value_or(record->storedName))) {
      continue;
    }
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

// The package's file name without ".cil" (in any case).
std::filesystem::path SubfolderName(const std::filesystem::path& package) {
  const std::filesystem::path extension = package.extension();
  std::string lower = Utf8FromPath(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  return lower == ".cil" ? package.stem() : package.filename();
}

std::filesystem::path OutputFolderFor(const PackageSource& source, const CliOptions& options) {
  std::filesystem::path folder;
  if (options.outputFolder) {
    folder = *options.outputFolder;
    if (options.subfolders && !source.foundUnder.empty() && source.foundUnder != ".") {
      folder /= source.foundUnder;
    }
  } else {
    folder = FolderOfPackage(source.path);
    if (IsSystemFolder(folder)) {
      throw RunError(Utf8FromPath(folder) + " is no folder to write into; give -o DIR");
    }
  }
  if (options.subfolders) {
    folder /=
        source.IsStandardInput() ? std::filesystem::path("stdin") : SubfolderName(source.path);
  }
  return folder;
}

// Where a record that failed with "Cannot create file" sits in the package,
// for a message that lets the user find it.
class RecordTracker {
 public:
  void Seen() { ++seen_; }
  void Started(const EmbeddedRecord& record) { started_ = record; }
  void Finished() { started_.reset(); }

  // The record being written, or else the one after the last one seen: the
  // engine gives up on a name before it asks about the record.
  std::optional<EmbeddedRecord> Failing(const std::filesystem::path& path) const {
    if (started_) {
      return started_;
    }
    try {
      PackageReader reader(path);
      for (std::size_t i = 0; const auto record = reader.NextRecord(); ++i) {
        if (i == seen_) return record;
      }
    } catch (const ExtractError&) {
    }
    return std::nullopt;
  }

 private:
  std::size_t seen_ = 0;
  std::optional<EmbeddedRecord> started_;
};

std::int64_t ExtractRecords(const std::filesystem::path& path, const PackageSource& source,
                            const Selection& selection, const CliOptions& options,
                            const TerminalProgress::Columns& progressColumns, Report& report,
                            RecordTracker& tracker) {
  const std::filesystem::path folder = OutputFolderFor(source, options);
  bool folderMade = false;
  std::optional<PackageFile> data;  // the package again, for the manifest's digests

  ExtractOptions extractOptions;
  extractOptions.outputFolder = folder;
  extractOptions.onConflict = options.onConflict;
  extractOptions.maxOutputRatio = options.maxOutputRatio;
  extractOptions.select = [&](const EmbeddedRecord& record, const std::string& name) {
    tracker.Seen();
    if (!selection.Takes(name)) {
      report.Deselected(record, name);
      return false;
    }
    // The folder is made only once there is something to put in it.
    if (!folderMade) {
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) {
        throw FolderError{"Cannot create file " + Utf8FromPath(folder), error};
      }
      folderMade = true;
    }
    tracker.Started(record);
    return true;
  };
  extractOptions.onRecord = [&](const EmbeddedRecord& record,
                                const std::optional<std::string>& writtenAs) {
    tracker.Finished();
    if (!writtenAs) {
      report.SkippedAsExisting(record, OutputFileName(record.storedName));
      return;
    }
    std::string type;
    std::string sha256;
    if (options.format == Format::json) {
      if (!data) data.emplace(path);
      type = ContentTypeOf(*data, record);
      sha256 = Sha256Of(*data, record);
    }
    const std::string shownPath =
        folder == "." ? *writtenAs : Utf8FromPath(folder / PathFromUtf8(*writtenAs));
    report.Written(record, *writtenAs, shownPath, type, sha256);
  };

  std::unique_ptr<TExtractProgress> progress;
  if (progressColumns) {
    progress = std::make_unique<TerminalProgress>(stderr, Printable(source.shown), progressColumns);
  } else {
    progress = std::make_unique<SilentProgress>();
  }
  return ExtractEmbeddedFiles(path, *progress, extractOptions);
}

std::int64_t Run(const std::filesystem::path& path, const PackageSource& source,
                 const CliOptions& options, const TerminalProgress::Columns& progressColumns,
                 Report& report, RecordTracker& tracker) {
  const Selection selection(options.include, options.exclude);
  switch (options.mode) {
    case Mode::list:
      return ListRecords(path, selection, report);
    case Mode::toStdout:
      return CopyRecordsToStdout(path, selection, options, report);
    case Mode::extract:
      break;
  }
  return ExtractRecords(path, source, selection, options, progressColumns, report, tracker);
}

}  // namespace

bool RunPackage(const PackageSource& source, const CliOptions& options, OrderedOutput& output,
                std::size_t channel, const TerminalProgress::Columns& progressColumns) {
  Report report(output, channel, source.shown, options);
  if (output.OutError()) {
    return false;  // no package more once standard output has failed
  }
  RecordTracker tracker;
  std::optional<StandardInputPackage> standardInput;
  std::filesystem::path path = source.path;
  try {
    if (source.IsStandardInput()) {
      path = standardInput.emplace().Path();
    }
    const std::int64_t count = Run(path, source, options, progressColumns, report, tracker);
    if (options.mode != Mode::list) {
      report.Extracted(count);
    }
    return true;
  } catch (const ExtractError& error) {
    std::error_code reason = error.Reason();
    std::string detail;
    const std::string what = error.what();
    if (what.rfind("Cannot open file ", 0) == 0 && !reason &&
        std::filesystem::is_directory(path, reason)) {
      reason = std::make_error_code(std::errc::is_a_directory);
    }
    if (what.rfind("Cannot create file ", 0) == 0) {
      if (const auto record = tracker.Failing(path)) {
        detail = " (record at offset " + std::to_string(record->markerOffset) + ", stored name \"" +
                 record->storedName + "\")";
      }
    }
    report.Failed(what, ReasonText(reason), detail);
  } catch (const FolderError& error) {
    report.Failed(error.message, ReasonText(error.reason), "");
  } catch (const SpoolError& error) {
    report.Failed(error.what(), "", "");
  } catch (const RunError& error) {
    report.Failed(error.what(), "", "");
  } catch (const StdoutFailed&) {
    // Reported once, at the end of the whole run.
  }
  return false;
}

}  // namespace korvalin::cli
