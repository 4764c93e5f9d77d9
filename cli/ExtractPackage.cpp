// SPDX-License-Identifier: MIT
#include "ExtractPackage.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "OutputFileName.h"
#include "PackageFolder.h"
#include "Printable.h"
#include "ReadPackage.h"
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
  // Windows would hold "a." as "a", the folder of another package.
  if (name.empty() || name == "." || name == ".." || !SystemCanHold(Utf8FromPath(name))) {
    throw RunError("Cannot create file " + Utf8FromPath(name) +
                   ": no subfolder can be named after this package");
  }
  return name;
}

// Where a package's files go: the folder the user chose (or the package's
// own), and below it, with -d, folders named after where the package was
// found and after the package itself.
struct OutputPlace {
  std::filesystem::path chosen;
  std::filesystem::path below;  // relative; empty without -d

  std::filesystem::path Folder() const { return below.empty() ? chosen : chosen / below; }
};

OutputPlace OutputPlaceFor(const PackageSource& source, const CliOptions& options) {
  OutputPlace place;
  if (options.outputFolder) {
    place.chosen = *options.outputFolder;
    if (options.subfolders && !source.foundUnder.empty() && source.foundUnder != ".") {
      place.below = source.foundUnder;
    }
  } else {
    place.chosen = FolderOfPackage(source.path);
    if (IsSystemFolder(place.chosen)) {
      throw RunError(Utf8FromPath(place.chosen) + " is no folder to write into; give -o DIR");
    }
  }
  if (options.subfolders) {
    std::filesystem::path name =
        source.IsStandardInput() ? std::filesystem::path("stdin") : SubfolderName(source.path);
    if (source.namesake > 0) {
      name += " (" + std::to_string(source.namesake) + ")";
    }
    place.below /= name;
  }
  return place;
}

// Makes the folder. Those below the chosen one are named after the package
// and where it was found, not by the user, so none of them may be a link:
// one would send the files somewhere else. They are made one at a time, so
// that nothing is made through such a link either.
void MakeOutputFolder(const OutputPlace& place) {
  std::error_code error;
  std::filesystem::create_directories(place.chosen, error);
  if (error) {
    throw FolderError{"Cannot create file " + Utf8FromPath(place.chosen), error};
  }
  std::filesystem::path folder = place.chosen;
  for (const std::filesystem::path& part : place.below) {
    folder /= part;
    std::filesystem::create_directory(folder, error);
    if (!error && std::filesystem::is_symlink(std::filesystem::symlink_status(folder, error))) {
      error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    if (error) {
      throw FolderError{"Cannot create file " + Utf8FromPath(folder), error};
    }
  }
}

}  // namespace

void NumberNamesakes(std::vector<PackageSource>& sources, const CliOptions& options) {
  std::set<std::string> taken;
  for (PackageSource& source : sources) {
    const auto key = [&] {
      std::string folder =
          Utf8FromPath(OutputPlaceFor(source, options).Folder().lexically_normal());
      std::transform(folder.begin(), folder.end(), folder.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      });
      return folder;
    };
    try {
      while (!taken.insert(key()).second) {
        ++source.namesake;
      }
    } catch (const RunError&) {
      // No subfolder can be named after it: it fails on its own in its turn.
    }
  }
}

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
  const OutputPlace place = OutputPlaceFor(source, options);
  const std::filesystem::path folder = place.Folder();
  bool folderMade = false;
  const PackageFile* data = nullptr;  // the package the run reads, for the manifest's digests

  ExtractOptions extractOptions;
  extractOptions.outputFolder = folder;
  extractOptions.onConflict = options.onConflict;
  extractOptions.maxOutputRatio = options.maxOutputRatio;
  extractOptions.stop = options.stop;
  extractOptions.keptFiles = options.packagesOfTheRun;
  extractOptions.onOpened = [&data](const PackageFile& package) { data = &package; };
  // Packages run side by side already keep the processors busy.
  extractOptions.threads = options.jobs > 1 ? 1 : 0;
  extractOptions.select = [&](const EmbeddedRecord& record, const std::string& name) {
    tracker.Seen();
    if (!selection.Takes(name)) {
      return false;
    }
    // The folder is made only once there is something to put in it: not for
    // a record whose name cannot be written, which ends the run instead.
    if (!folderMade && ValidOutputName(record)) {
      MakeOutputFolder(place);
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
