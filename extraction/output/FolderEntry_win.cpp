// SPDX-License-Identifier: MIT
#include <windows.h>

#include "FolderEntry.h"
#include "NativeFile_win.h"

namespace korvalin {

// Entries are reached by path here, and the path is held still instead: the
// folder is kept open without sharing delete access, so that neither it nor
// a folder above it can be renamed or removed until the run is over.
std::shared_ptr<const OpenFolder> OpenFolder::Open(const std::filesystem::path& path,
                                                   std::error_code& reason) {
  NativeFile handle = AdoptHandle(
      ::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.IsOpen()) {
    reason = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
    return nullptr;
  }
  return std::make_shared<const OpenFolder>(OpenFolder{path, std::move(handle)});
}

}  // namespace korvalin
