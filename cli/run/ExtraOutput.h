// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "CliOptions.h"
#include "OutputBudget.h"
#include "OutputFolder.h"
#include "PackageFile.h"

namespace korvalin::cli {

// The files a run makes besides the records' own (the drawings' SVGs and
// the gallery page), made as those are: in the same folder, each a new file
// put in place whole, never written through a link, never over the package
// or another package of the run, as --on-conflict says, and spending from
// the run's output budget, so that records and extra files are held to one
// limit together.
class ExtraOutput {
 public:
  ExtraOutput(const std::filesystem::path& folder, const PackageFile& package,
              const CliOptions& options, std::shared_ptr<OutputBudget> budget);

  // Writes `bytes` as `name`. Returns the name written (another one after a
  // rename), or nothing when a file of that name is kept. A name that this
  // run has written already, for a record or an extra file, is never
  // replaced: the new file is numbered, "name (1).svg". Throws
  // ExtractError when the file cannot be made or written, or when it would
  // take the run past its output limit; nothing of it stays then.
  std::optional<std::string> Write(const std::string& name, std::string_view bytes);

  // A record's file that the run has written.
  void RecordWritten(const std::string& name) { writtenThisRun_.insert(name); }

 private:
  OutputFolder folder_;
  std::shared_ptr<OutputBudget> budget_;
  OnConflict onConflict_;
  std::set<std::string> writtenThisRun_;
};

}  // namespace korvalin::cli
