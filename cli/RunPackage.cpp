#include "RunPackage.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "OutputFileName.h"
#include "PackageFolder.h"
#include "TerminalProgress.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

std::int64_t ListRecords(const std::string& package, Report& report) {
  PackageReader reader(PathFromUtf8(package));
  std::int64_t count = 0;
  while (const auto record = reader.NextRecord()) {
    std::optional<std::string> outputName;
    try {
      outputName = OutputFileName(record->storedName);
    } catch (const ExtractError&) {
      // Listed all the same: a listing writes nothing.
    }
    report.Listed(package, *record, outputName);
    ++count;
  }
  return count;
}

std::filesystem::path OutputFolderFor(const std::string& package, const CliOptions& options) {
  if (options.outputFolder) {
    const std::filesystem::path folder = PathFromUtf8(*options.outputFolder);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      throw ExtractError::CannotCreateFile(*options.outputFolder);
    }
    return folder;
  }
  return FolderOfPackage(PathFromUtf8(package));
}

std::unique_ptr<TExtractProgress> ProgressFor(const std::string& package,
                                              const CliOptions& options) {
  if (options.quiet || ::isatty(STDERR_FILENO) == 0) {
    return std::make_unique<SilentProgress>();
  }
  return std::make_unique<TerminalProgress>(stderr, Printable(package));
}

std::int64_t ExtractRecords(const std::string& package, const CliOptions& options, Report& report) {
  ExtractOptions extractOptions;
  extractOptions.outputFolder = OutputFolderFor(package, options);
  extractOptions.onConflict = options.onConflict;
  extractOptions.stop = options.stop;
  extractOptions.onRecord = [&](const EmbeddedRecord& record,
                                const std::optional<std::string>& writtenAs) {
    report.Extracted(package, record, writtenAs);
  };
  const auto progress = ProgressFor(package, options);
  return ExtractEmbeddedFiles(PathFromUtf8(package), *progress, extractOptions);
}

}  // namespace

bool RunPackage(const std::string& package, const CliOptions& options, Report& report) {
  try {
    const std::int64_t count = options.mode == Mode::list
                                   ? ListRecords(package, report)
                                   : ExtractRecords(package, options, report);
    report.Finished(package, options.mode, count);
    return true;
  } catch (const ExtractError& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "korvalin-cli: %s: %s\n", Printable(package).c_str(),
                 Printable(error.what()).c_str());
    report.Failed(package, error.what());
    return false;
  }
}

}  // namespace korvalin::cli
