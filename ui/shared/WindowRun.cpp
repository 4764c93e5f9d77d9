// SPDX-License-Identifier: MIT
#include "WindowRun.h"

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "PackageFolder.h"
#include "RunInterrupted.h"
#include "SystemFolder.h"
#include "Utf8Path.h"

namespace korvalin::ui {

// Both the closed window and the stop reach the caller as the same empty result, after which
// TfrmMain::ExtractPackage closes the window instead of showing a result box.
std::optional<std::int32_t> ExtractNextToPackage(const std::filesystem::path& package,
                                                 TExtractProgress& progress,
                                                 const std::atomic<bool>* stop) {
  ExtractOptions options;
  options.outputFolder = FolderOfPackage(package);
  // A package read through /dev/stdin or the like: its folder holds devices,
  // which a record's name could replace.
  if (IsSystemFolder(options.outputFolder)) {
    // The check comes before ExtractEmbeddedFiles runs, so a refused package writes nothing; the
    // error leaves this function for the caller to show.
    throw ExtractError(ExtractError::Kind::cannotCreateFile,
                       "Cannot write the files into " + Utf8FromPath(options.outputFolder) +
                           ": it is a system folder, not one of yours. Copy the package into a "
                           "folder of your own first");
  }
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
