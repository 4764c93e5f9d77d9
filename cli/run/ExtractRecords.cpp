// SPDX-License-Identifier: MIT
#include "ExtractRecords.h"

#include <memory>
#include <optional>
#include <string>

#include "ExtractEmbeddedFiles.h"
#include "OutputFileName.h"
#include "OutputPlace.h"
#include "PackageExtras.h"
#include "Printable.h"
#include "RecordData.h"
#include "RunError.h"
#include "Utf8Path.h"

namespace korvalin::cli {

Extracted ExtractRecords(const std::filesystem::path& path, const PackageSource& source,
                         const Selection& selection, const CliOptions& options,
                         const TerminalProgress::Columns& progressColumns, Report& report) {
  const OutputPlace place = OutputPlaceFor(source, options);
  const std::filesystem::path folder = place.Folder();
  bool folderMade = false;
  const PackageFile* data = nullptr;  // the package the run reads, for the manifest's digests
  std::optional<std::string> galleryPage;
  if (options.gallery) {
    try {
      // A gallery name that cannot be made costs only the gallery: the extraction still runs, with
      // galleryPage left empty.
      galleryPage = GalleryPageName(source, options);
    } catch (const RunError& error) {
      report.Warning(std::string("no gallery: ") + error.what());
    }
  }
  PackageExtras extras(folder, galleryPage, options, report);
  // Extras are fed from the callbacks below only when SVGs or a gallery are wanted.
  const bool extrasWanted = options.convertToSvg || galleryPage.has_value();

  ExtractOptions extractOptions;
  extractOptions.outputFolder = folder;
  extractOptions.onConflict = options.onConflict;
  extractOptions.outputLimit = options.outputLimit;
  extractOptions.stop = options.stop;
  extractOptions.keptFiles = options.packagesOfTheRun;
  extractOptions.onOpened = [&](const PackageFile& package,
                                const std::shared_ptr<OutputBudget>& budget) {
    // data stays null until a package is opened; the onRecord handler dereferences it, so it
    // relies on this call coming first.
    data = &package;
    if (extrasWanted) {
      extras.Opened(package, budget);
    }
  };
  extractOptions.select = [&](const EmbeddedRecord& record, const std::string& name) {
    // A record the selection does not take makes no folder.
    if (!selection.Takes(name)) {
      return false;
    }
    // The folder is made only once there is something to put in it: not for
    // a record whose name cannot be written, which ends the run instead.
    if (!folderMade && ValidOutputFileName(record.storedName)) {
      MakeOutputFolder(place);
      folderMade = true;
    }
    return true;
  };
  // Where a file is, as a script in the current folder reaches it.
  const auto pathOf = [&folder](const std::string& name) {
    // For the folder "." the bare name is shown, "a.png"; otherwise the folder is joined on and
    // turned back into UTF-8, "out/a.png".
    return folder == "." ? name : Utf8FromPath(folder / PathFromUtf8(name));
  };
  bool any = false;
  extractOptions.onRecord = [&](const EmbeddedRecord& record, const RecordOutcome& outcome) {
    any = true;
    switch (outcome.kind) {
      case RecordOutcome::Kind::leftOut:
        // A left-out record is reported with whether its stored name could be written at all.
        report.Deselected(record, ValidOutputFileName(record.storedName));
        return;
      case RecordOutcome::Kind::skipped:
        report.SkippedAsExisting(record, outcome.name, pathOf(outcome.name));
        if (extrasWanted) {
          // Files kept from before still reach the extras, so they can stand in the gallery beside
          // the new ones.
          extras.Kept(record, outcome.name, ContentTypeOf(*data, record));
        }
        return;
      case RecordOutcome::Kind::written:
        break;
    }
    std::string type;
    std::string sha256;
    // The content type is read only when the JSON report or the extras use it, and the SHA-256 is
    // computed only for JSON; text reports get empty strings.
    if (options.format == Format::json || extrasWanted) {
      type = ContentTypeOf(*data, record);
    }
    if (options.format == Format::json) {
      sha256 = Sha256Of(*data, record);
    }
    report.Written(record, outcome.name, pathOf(outcome.name), type, sha256);
    if (extrasWanted) {
      extras.Written(record, outcome.name, type);
    }
  };

  std::unique_ptr<TExtractProgress> progress;
  // Without columns there is no terminal to draw on, and a SilentProgress takes the updates.
  if (progressColumns) {
    progress = std::make_unique<TerminalProgress>(stderr, Printable(source.shown), progressColumns,
                                                  options.plainProgress
                                                      ? TerminalProgress::Style::plainLines
                                                      : TerminalProgress::Style::inPlace);
  } else {
    progress = std::make_unique<SilentProgress>();
  }
  const std::int64_t files = ExtractEmbeddedFiles(path, *progress, extractOptions);
  progress.reset();  // the bar's line ends before the warning and the extras speak
  // any stays false only when onRecord was never called, so a package with no records is reported
  // once here.
  if (!any) {
    report.NoRecords();
  }
  // Finish is called only when extras were wanted; otherwise no gallery page is returned.
  if (!extrasWanted) {
    return {files, std::nullopt};
  }
  return {files, extras.Finish()};
}

}  // namespace korvalin::cli
