// SPDX-License-Identifier: MIT
#include "RunPackage.h"

#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

#include "CopyToStdout.h"
#include "ExtractError.h"
#include "ExtractRecords.h"
#include "ListRecords.h"
#include "Report.h"
#include "RunError.h"
#include "Selection.h"
#include "StandardInputPackage.h"

namespace korvalin::cli {
namespace {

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

// Why a path that the engine could not open as a package is none, where the
// system gave no reason: a folder, or something that is no plain file.
std::string WhyNoPackage(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
    return {};
  }
  if (std::filesystem::is_directory(status)) {
    return ReasonText(std::make_error_code(std::errc::is_a_directory));
  }
  return "not a plain file (a stream is read from standard input, as \"-\")";
}

// Reports an engine's failure with what the command line can add to it.
void ReportFailure(const ExtractError& error, const std::filesystem::path& path, Report& report) {
  std::string reason = ReasonText(error.Reason());
  std::string detail;
  switch (error.GetKind()) {
    case ExtractError::Kind::cannotOpenFile:
      if (reason.empty()) {
        reason = WhyNoPackage(path);
      }
      break;
    case ExtractError::Kind::cannotCreateFile:
      if (const auto& record = error.Record()) {
        detail = " (record at offset " + std::to_string(record->markerOffset) + ", stored name \"" +
                 record->storedName + "\")";
      }
      break;
    case ExtractError::Kind::streamRead:
    case ExtractError::Kind::outOfMemory:
    case ExtractError::Kind::streamWrite:
    case ExtractError::Kind::outputLimitExceeded:
      break;
  }
  report.Failed(error.what(), reason, detail);
}

Extracted Run(const std::filesystem::path& path, const PackageSource& source,
              const CliOptions& options, const TerminalProgress::Columns& progressColumns,
              Report& report) {
  const Selection selection(options.include, options.exclude);
  switch (options.mode) {
    case Mode::list:
      return {ListRecords(path, selection, report), std::nullopt};
    case Mode::toStdout:
      return {CopyRecordsToStdout(path, selection, options, report), std::nullopt};
    case Mode::extract:
      break;
  }
  return ExtractRecords(path, source, selection, options, progressColumns, report);
}

}  // namespace

PackageOutcome RunPackage(const PackageSource& source, const CliOptions& options,
                          OrderedOutput& output, std::size_t channel,
                          const TerminalProgress::Columns& progressColumns) {
  Report report(output, channel, source.shown, options);
  if (output.OutError()) {
    return {};  // no package more once standard output has failed
  }
  std::optional<StandardInputPackage> standardInput;
  std::filesystem::path path = source.path;
  try {
    if (source.IsStandardInput()) {
      path = standardInput.emplace(options.stop).Path();
    }
    Extracted extracted = Run(path, source, options, progressColumns, report);
    if (options.mode != Mode::list) {
      report.Extracted(extracted.files);
    }
    return {true, std::move(extracted.galleryPage)};
  } catch (const ExtractError& error) {
    ReportFailure(error, path, report);
  } catch (const RunError& error) {
    report.Failed(error.what(), "", "");
  } catch (const std::bad_alloc&) {
    // Outside a record, e.g. for the list of names: this package fails, the
    // next may still run once its memory is given back.
    report.Failed(ExtractError::OutOfMemory().what(), "", "");
  } catch (const StdoutFailed&) {
    // Reported once, at the end of the whole run.
  }
  return {};
}

}  // namespace korvalin::cli
