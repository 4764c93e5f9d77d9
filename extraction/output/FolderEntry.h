// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <system_error>

#include "NativeFile.h"

namespace korvalin {

// The output folder as it was opened when the run first wrote to it. Where
// the system allows, entries are then reached through the open folder rather
// than by its path, so that a folder renamed, or replaced by a link, in the
// middle of a run does not send the later files somewhere else.
struct OpenFolder {
  std::filesystem::path path;
  NativeFile handle;  // no file where entries are reached by path

  // The system's side, one version per system. Returns no folder, with the
  // system's reason in `reason`, when `path` cannot be opened as a folder.
  static std::shared_ptr<const OpenFolder> Open(const std::filesystem::path& path,
                                                std::error_code& reason);
};

// A name in the output folder.
struct FolderEntry {
  std::shared_ptr<const OpenFolder> folder;
  std::filesystem::path name;  // one component

  std::filesystem::path Path() const { return folder->path / name; }
};

}  // namespace korvalin
