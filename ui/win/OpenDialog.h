// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

// The common file-open dialog with the window's one filter and its title, run
// with the default options: the read-only box hidden, resizable, and free to
// change the current directory to the chosen file's folder. A typed name
// need not exist; the run that follows reports it.
class TOpenDialog {
 public:
  TOpenDialog();

  // The full path of the chosen file, or nothing when the user cancels.
  std::optional<std::filesystem::path> Execute(HWND owner) const;

  // The OPENFILENAMEW flags the dialog runs with.
  static constexpr DWORD kOptions =
      OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING | OFN_DONTADDTORECENT;

 private:
  std::wstring title_;
  std::wstring filter_;  // "name\0pattern\0\0"
};
