// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CliOptions.h"
#include "EmbeddedRecord.h"
#include "ExtraOutput.h"
#include "ExtractError.h"
#include "GalleryPage.h"
#include "PackageFile.h"
#include "Report.h"

namespace korvalin::cli {

// What --convert svg and --gallery add to a package's extraction: an SVG
// beside each drawing written, and a page showing the package's files. A
// drawing that cannot be converted is a warning, never a failed run; going
// past the output limit fails it, as writing the records would.
class PackageExtras {
 public:
  // `folder` is where the records go; `galleryPage` is the page's name, or
  // nothing for no page.
  PackageExtras(std::filesystem::path folder, std::optional<std::string> galleryPage,
                const CliOptions& options, Report& report);

  // The run has opened `package`, which stays open until it returns; the
  // extra files spend from the run's own `budget`.
  void Opened(const PackageFile& package, std::shared_ptr<OutputBudget> budget);
  // A record written as `name`, or kept because a file of that name was
  // there already.
  void Written(const EmbeddedRecord& record, const std::string& name, std::string_view type);
  void Kept(const EmbeddedRecord& record, const std::string& name, std::string_view type);

  // After the run: the count of drawings and the gallery page. Returns where
  // the page was written, if it was. Throws the output limit's ExtractError
  // when the extras went past it.
  std::optional<std::filesystem::path> Finish();

 private:
  std::optional<std::string> ConvertDrawing(const EmbeddedRecord& record, const std::string& name);
  std::string Shown(const std::string& name) const;

  std::filesystem::path folder_;
  std::optional<std::string> galleryPage_;
  const CliOptions& options_;
  Report& report_;
  const PackageFile* package_ = nullptr;
  std::optional<ExtraOutput> output_;
  std::optional<ExtractError> limitReached_;
  std::int64_t drawings_ = 0;
  std::int64_t converted_ = 0;
  std::vector<GalleryItem> items_;
};

}  // namespace korvalin::cli
