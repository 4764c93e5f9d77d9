// SPDX-License-Identifier: MIT
#include "WindowRun.h"

#include "ExtractEmbeddedFiles.h"
#include "PackageFolder.h"

namespace korvalin::ui {

std::optional<std::int32_t> ExtractNextToPackage(const std::filesystem::path& package,
                                                 TExtractProgress& progress) {
  ExtractOptions options;
  options.outputFolder = FolderOfPackage(package);
  try {
    return ExtractEmbeddedFiles(package, progress, options);
  } catch (const WindowClosed&) {
    return std::nullopt;
  }
}

}  // namespace korvalin::ui
