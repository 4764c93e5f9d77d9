// SPDX-License-Identifier: MIT
#include "ExtraOutput.h"

#include <span>

namespace korvalin::cli {

ExtraOutput::ExtraOutput(const std::filesystem::path& folder, const PackageFile& package,
                         const CliOptions& options, std::shared_ptr<OutputBudget> budget)
    : folder_(folder.empty() ? std::filesystem::path(".") : folder, package,
              options.packagesOfTheRun),
      budget_(std::move(budget)),
      onConflict_(options.onConflict) {}

std::optional<std::string> ExtraOutput::Write(const std::string& name, std::string_view bytes) {
  std::optional<OutputFile> file =
      folder_.Create(name, writtenThisRun_.contains(name) ? OnConflict::rename : onConflict_);
  if (!file) {
    return std::nullopt;
  }
  try {
    // The budget is spent before any byte is written; going over it throws, and the catch discards
    // the unfinished file.
    budget_->Spend(bytes.size());
    file->Write(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    file->CloseAndPutInPlace();
  } catch (...) {
    file->Discard();
    throw;
  }
  // The name actually written is recorded, after any rename, so later writes number around it.
  writtenThisRun_.insert(file->Name());
  return file->Name();
}

}  // namespace korvalin::cli
