// SPDX-License-Identifier: MIT
#include "EntryName_win.h"

#include <windows.h>

#include <string>

namespace korvalin {
namespace {

// The folder entry that `path` reaches, found under its stored name.
class FoundEntry {
 public:
  explicit FoundEntry(const std::filesystem::path& path)
      : search_(::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data_, FindExSearchNameMatch,
                                   nullptr, 0)),
        error_(search_ == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS) {}
  FoundEntry(const FoundEntry&) = delete;
  FoundEntry& operator=(const FoundEntry&) = delete;
  ~FoundEntry() {
    if (search_ != INVALID_HANDLE_VALUE) {
      ::FindClose(search_);
    }
  }

  bool Found() const { return search_ != INVALID_HANDLE_VALUE; }
  DWORD Error() const { return error_; }
  std::wstring StoredName() const { return data_.cFileName; }

 private:
  WIN32_FIND_DATAW data_{};
  HANDLE search_;
  DWORD error_;
};

// Names compared as the file system compares them: by the system's
// upper-case table, not by the user's language.
bool SameName(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

// A search for the exact name matches an entry by its long name or by its
// short one, and reports the long name; the name has no wildcard, as
// IsWindowsFileName refuses * and ? (and the < > " that stand for them).
NameReaches WhatNameReaches(const std::filesystem::path& path) {
  const FoundEntry entry(path);
  if (!entry.Found()) {
    return entry.Error() == ERROR_FILE_NOT_FOUND ? NameReaches::nothing : NameReaches::unknown;
  }
  return SameName(entry.StoredName(), path.filename().wstring()) ? NameReaches::itsOwnEntry
                                                                 : NameReaches::anotherEntry;
}

}  // namespace korvalin
