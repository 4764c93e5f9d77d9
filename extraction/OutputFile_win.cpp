// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>

#include "ExtractError.h"
#include "NativeFile_win.h"
#include "OutputFile.h"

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

// The entry is opened for its attributes only, following links so that a
// link to a kept file is seen as that file.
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
  if (attributes == INVALID_FILE_ATTRIBUTES || (facts && kept.Contains(facts->identity))) {
    throw ExtractError::CannotCreateFile(name);
  }
}

// Windows refuses to replace a file that anyone has open at that moment:
// a virus scanner or indexer looking at a new file, or this run checking
// the name for a later record of it. Such holds are brief; try again a few
// times before calling it a failure.
bool OutputFile::RenameOver(const FolderEntry& fromEntry, const FolderEntry& toEntry) {
  const std::filesystem::path from = fromEntry.Path();
  const std::filesystem::path to = toEntry.Path();
  constexpr int kAttempts = 40;
  for (int attempt = 1;; ++attempt) {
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

// A file of this run's own is renamed over like any other: Windows does not
// write out a file renamed over another.
bool OutputFile::CanTradePlaces() { return false; }

bool OutputFile::TradePlaces(const FolderEntry& /*from*/, const FolderEntry& /*to*/,
                             const FileIdentity& /*own*/) {
  return false;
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
  CopyThroughBuffer(source, offset, length, stop);
}

}  // namespace korvalin
