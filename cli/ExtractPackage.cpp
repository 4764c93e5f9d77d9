// SPDX-License-Identifier: MIT
#include "ExtractPackage.h"

#include <algorithm>
#include <memory>

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "OutputFileName.h"
#include "PackageFolder.h"
#include "Printable.h"
#include "RecordData.h"
#include "SystemFolder.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

// The package's file name without ".cil" (in any case). A package named
// "..cil" or "...cil" would name the output folder or its parent: refused.
std::filesystem::path SubfolderName(const std::filesystem::path& package) {
  const std::filesystem::path extension = package.extension();
  std::string lower = Utf8FromPath(extension);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; });
  std::filesystem::path name = lower == ".cil" ? package.stem() : package.filename();
  if (name.empty() || name == "." || name == "..") {
    throw RunError("Cannot create file " + Utf8FromPath(name) +
                   ": no subfolder can be named after this package");
  }
  return name;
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

}  // namespace

std::optional<EmbeddedRecord> RecordTracker::Failing(const std::filesystem::path& path) const {
  if (!started_.empty()) {
    return started_.front();
  }
  try {
    PackageReader reader(path);
    for (std::size_t i = 0; const auto record = reader.NextRecord(); ++i) {
      if (i == seen_) return record;
    }
  } catch (const ExtractError&) {
    // A package that cannot be read again names no record.
  }
  return std::nullopt;
}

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
  extractOptions.stop = options.stop;
  // Packages run side by side already keep the processors busy.
  extractOptions.threads = options.jobs > 1 ? 1 : 0;
  extractOptions.select = [&](const EmbeddedRecord& record, const std::string& name) {
    tracker.Seen();
    if (!selection.Takes(name)) {
      return false;
    }
    // The folder is made only once there is something to put in it.
    if (!folderMade) {
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) {
        throw FolderError{"Cannot create file " + Utf8FromPath(folder), error};
      }
      // A package's subfolder that is a link would send its files elsewhere.
      if (options.subfolders && std::filesystem::is_symlink(folder, error)) {
        throw FolderError{"Cannot create file " + Utf8FromPath(folder),
                          std::make_error_code(std::errc::too_many_symbolic_link_levels)};
      }
      folderMade = true;
    }
    tracker.Started(record);
    return true;
  };
  extractOptions.onLeftOut = [&](const EmbeddedRecord& record, const std::string& name) {
    report.Deselected(record, name);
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

}  // namespace korvalin::cli
