// SPDX-License-Identifier: MIT
#include "RunPackage.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "ExtractError.h"
#include "ExtractPackage.h"
#include "ReadPackage.h"
#include "Report.h"
#include "Selection.h"
#include "StandardInputPackage.h"

namespace korvalin::cli {
namespace {

// The system's reason as one line: Windows ends its texts with ".\r\n".
std::string ReasonText(std::error_code reason) {
  // No error gives empty text, which callers test to see whether the system gave a reason.
  if (!reason) {
    return {};
  }
  std::string text = reason.message();
  // Trailing newlines, carriage returns, periods and spaces are stripped, so "Access is
  // denied.\r\n" becomes "Access is denied".
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

// Why a path that the engine could not open as a package is none, where the
// system gave no reason: a folder, or something that is no plain file.
std::string WhyNoPackage(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // No extra reason is given when the status cannot be read, the path does not exist, or it is a
  // regular file.
  if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
    return {};
  }
  if (std::filesystem::is_directory(status)) {
    return ReasonText(std::make_error_code(std::errc::is_a_directory));
  }
  return "not a plain file (a stream is read from standard input, as \"-\")";
}

std::int64_t Run(const std::filesystem::path& path, const PackageSource& source,
                 const CliOptions& options, const TerminalProgress::Columns& progressColumns,
                 Report& report, RecordTracker& tracker) {
  // The selection is built once per package from the include and exclude patterns.
  const Selection selection(options.include, options.exclude);
  switch (options.mode) {
    case Mode::list:
      return ListRecords(path, selection, report);
    case Mode::toStdout:
      return CopyRecordsToStdout(path, selection, options, report);
    case Mode::extract:
      break;
  }
  // Extraction is the only mode that needs the source, the progress columns and the tracker.
  return ExtractRecords(path, source, selection, options, progressColumns, report, tracker);
}

}  // namespace

bool RunPackage(const PackageSource& source, const CliOptions& options, OrderedOutput& output,
                std::size_t channel, const TerminalProgress::Columns& progressColumns) {
  Report report(output, channel, source.shown, options);
  if (output.OutError()) {
    // The report is made before this test, so a package skipped here still has its report object.
    return false;  // no package more once standard output has failed
  }
  RecordTracker tracker;
  std::optional<StandardInputPackage> standardInput;
  std::filesystem::path path = source.path;
  try {
    if (source.IsStandardInput()) {
      // Standard input is first stored where it can be read as a file, and path then names that
      // copy. The optional keeps it alive until this function returns, so WhyNoPackage and
      // tracker.Failing can still read it in the handlers below.
      path = standardInput.emplace(options.stop).Path();
    }
    const std::int64_t count = Run(path, source, options, progressColumns, report, tracker);
    // A listing has already printed its totals through ListRecords.
    if (options.mode != Mode::list) {
      report.Extracted(count);
    }
    return true;
  } catch (const ExtractError& error) {
    std::string reason = ReasonText(error.Reason());
    std::string detail;
    const std::string what = error.what();
    // rfind at position 0 tests for a prefix. Only an open failure with no system reason asks the
    // file system why the path is no package.
    if (what.rfind("Cannot open file ", 0) == 0 && reason.empty()) {
      reason = WhyNoPackage(path);
    }
    if (what.rfind("Cannot create file ", 0) == 0) {
      // The tracker names the record that was being written, or the next one after the last seen;
      // it yields nothing when neither can be found.
      if (const auto record = tracker.Failing(path)) {
        detail = " (record at offset " + std::to_string(record->markerOffset) + ", stored name \"" +
                 record->storedName + "\")";
      }
    }
    report.Failed(what, reason, detail);
  } catch (const FolderError& error) {
    report.Failed(error.message, ReasonText(error.reason), "");
  } catch (const SpoolError& error) {
    report.Failed(error.what(), "", "");
  } catch (const RunError& error) {
    report.Failed(error.what(), "", "");
  } catch (const StdoutFailed&) {
    // Reported once, at the end of the whole run.
  }
  // Every caught failure ends here.
  return false;
}

}  // namespace korvalin::cli
