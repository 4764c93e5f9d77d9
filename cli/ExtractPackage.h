// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "CliOptions.h"
#include "PackageReader.h"
#include "PackageSources.h"
#include "Report.h"
#include "Selection.h"
#include "TerminalProgress.h"

namespace korvalin::cli {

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

// Where a record that failed with "Cannot create file" sits in the package,
// for a message that lets the user find it.
class RecordTracker {
 public:
  void Seen() { ++seen_; }
  void Started(const EmbeddedRecord& record) { started_.push_back(record); }
  // The engine reports records in the order it took them.
  void Finished() {
    if (!started_.empty()) {
      started_.pop_front();
    }
  }

  // The first record taken and not yet done, or else the one after the last
  // one seen: the engine gives up on a name before it asks about the record.
  std::optional<EmbeddedRecord> Failing(const std::filesystem::path& path) const;

 private:
  std::size_t seen_ = 0;
  std::deque<EmbeddedRecord> started_;
};

// With -d: numbers the packages whose subfolders would be one with an
// earlier package's (two discs' gallery.cil, or a.cil and A.CIL), so that
// each writes into a folder of its own and none replaces another's files.
// Letter case does not tell folders apart here, as on Windows.
void NumberNamesakes(std::vector<PackageSource>& sources, const CliOptions& options);

// Extracts the records `selection` takes from the package at `path` (the
// source's own path, or where standard input was put). Throws
// ExtractError, RunError or FolderError when it fails.
std::int64_t ExtractRecords(const std::filesystem::path& path, const PackageSource& source,
                            const Selection& selection, const CliOptions& options,
                            const TerminalProgress::Columns& progressColumns, Report& report,
                            RecordTracker& tracker);

}  // namespace korvalin::cli
