// SPDX-License-Identifier: MIT
#include <windows.h>

#include "EntryName_win.h"
#include "ExtractError.h"
#include "NativeFile_win.h"
#include "OutputFolder.h"

namespace korvalin {

// CREATE_NEW fails for any entry already there, a link included. Sharing
// delete lets another run rename its whole file over this one, as on POSIX.
NativeFile OutputFolder::OpenNew(const FolderEntry& inFolder, const std::string& name) {
  const std::filesystem::path path = inFolder.Path();
  NativeFile file =
      AdoptHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  const DWORD error = file.IsOpen() ? ERROR_SUCCESS : ::GetLastError();
  if (!file.IsOpen() && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
    throw ExtractError::CannotCreateFile(
        name, std::error_code(static_cast<int>(error), std::system_category()));
  }
  return file;
}

// Windows has no file without a name: replacements are written under a
// temporary one.
NativeFile OutputFolder::OpenUnnamed(const OpenFolder&) { return {}; }

// The entry is opened for its attributes only, following links so that a
// link to a kept file is seen as that file. A name that reaches a file of
// another name, as that file's short name, is kept from it as from a kept
// file: it is not that file's name to replace.
void OutputFolder::CheckReplaceable(const FolderEntry& inFolder, const std::string& name,
                                    const KeptFiles& kept) {
  const std::filesystem::path path = inFolder.Path();
  const NativeFile entry = AdoptHandle(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::optional<FileFacts> facts = entry.Facts();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
    return;  // nothing there to keep
  }
  if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
    throw ExtractError::CannotCreateFile(name, std::make_error_code(std::errc::is_a_directory));
  }
  if (attributes == INVALID_FILE_ATTRIBUTES || (facts && kept.Contains(facts->identity)) ||
      WhatNameReaches(path) != NameReaches::itsOwnEntry) {
    throw ExtractError::CannotCreateFile(name);
  }
}

}  // namespace korvalin
