// SPDX-License-Identifier: MIT
#include "WindowRun.h"

#include "ExtractEmbeddedFiles.h"
#include "PackageFolder.h"
#include "RunInterrupted.h"

namespace korvalin::ui {

std::optional<std::int32_t> ExtractNextToPackage(const std::filesystem::path& package,
                                                 TExtractProgress& progress,
                                                 const std::atomic<bool>* stop) {
  ExtractOptions options;
  options.outputFolder = FolderOfPackage(package);
  options.stop = stop;
  try {
    return ExtractEmbeddedFiles(package, progress, options);
  } catch (const WindowClosed&) {
    return std::nullopt;
  } catch (const RunInterrupted&) {
    return std::nullopt;
  }
}

}  // namespace korvalin::ui
