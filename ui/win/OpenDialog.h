// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

// The common file-open dialog with the window's one filter and its title, run
// with the default options: the read-only box hidden and resizable. A typed
// name need not exist; the run that follows reports it. A choice makes its
// folder the process's current folder, and the next dialog opens there; that
// folder is kept in memory only, so the program leaves no history behind.
class TOpenDialog {
 public:
  TOpenDialog();

  // The full path of the chosen file, or nothing when the user cancels.
  std::optional<std::filesystem::path> Execute(HWND owner);

  // Where the next dialog opens: the last chosen file's folder, or nothing
  // before the first choice (the system's choice then).
  const std::optional<std::filesystem::path>& Folder() const { return folder_; }

  // The OPENFILENAMEW flags the dialog runs with.
  static constexpr DWORD kOptions =
      OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING | OFN_DONTADDTORECENT;

 private:
  std::wstring title_;
  std::wstring filter_;  // "name\0pattern\0\0"
  std::optional<std::filesystem::path> folder_;
};
