// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>

#include "EntryName_win.h"
#include "ExtractError.h"
#include "NativeFile_win.h"
#include "OutputFile.h"
#include "PackageRange.h"

namespace korvalin {

// Never asked: OutputFolder makes no unnamed file here.
OutputFile::Naming OutputFile::GiveName(const NativeFile&, const FolderEntry&) {
  return Naming::failed;
}

// Windows refuses to replace a file that anyone has open at that moment:
// a virus scanner or indexer looking at a new file, or this run checking
// the name for a later record of it. Such holds are brief; try again a few
// times before calling it a failure.
//
// A rename over a name replaces the file it reaches, which may be a file of
// another name that has it as its short name: the name is looked at again
// just before each attempt, as a file of that kind may have come since
// OutputFolder looked.
bool OutputFile::RenameOver(const FolderEntry& fromEntry, const FolderEntry& toEntry) {
  const std::filesystem::path from = fromEntry.Path();
  const std::filesystem::path to = toEntry.Path();
  constexpr int kAttempts = 40;
  for (int attempt = 1;; ++attempt) {
    const NameReaches reached = WhatNameReaches(to);
    if (reached == NameReaches::anotherEntry || reached == NameReaches::unknown) {
      return false;
    }
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
      return true;
    }
    const DWORD error = ::GetLastError();
    if (attempt == kAttempts ||
        (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      return false;
    }
    ::Sleep(static_cast<DWORD>(std::min(attempt, 25)));
  }
}

void OutputFile::Remove(const FolderEntry& inFolder, const std::optional<FileIdentity>& onlyIf) {
  const std::filesystem::path path = inFolder.Path();
  if (onlyIf) {
    const NativeFile entry = AdoptHandle(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    const std::optional<FileFacts> facts = entry.Facts();
    if (!facts || facts->identity != *onlyIf) {
      return;
    }
  }
  ::DeleteFileW(path.c_str());
}

void OutputFile::Write(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (::WriteFile(SystemHandle(file_), bytes.data(), want, &put, nullptr) == 0) {
      throw ExtractError::StreamWriteError(
          std::error_code(static_cast<int>(::GetLastError()), std::system_category()));
    }
    if (put == 0) {
      throw ExtractError::StreamWriteError();
    }
    bytes = bytes.subspan(put);
  }
}

void OutputFile::CopyFrom(const PackageFile& source, std::uint64_t offset, std::uint64_t length,
                          const std::atomic<bool>* stop) {
  ReadPackageRange(
      source, offset, length, [this](auto bytes) { Write(bytes); }, stop);
}

}  // namespace korvalin
