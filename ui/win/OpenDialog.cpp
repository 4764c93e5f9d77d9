// SPDX-License-Identifier: MIT
#include "OpenDialog.h"

#include <commdlg.h>

#include <stdexcept>
#include <vector>

#include "DialogHistory.h"
#include "WideText.h"
#include "WindowTexts.h"

namespace {

// Room for a long path, \\?\ form included.
constexpr std::size_t kPathCapacity = 32768;

}  // namespace

TOpenDialog::TOpenDialog()
    : title_(korvalin::ui::WideFromUtf8(korvalin::ui::kOpenDialogTitle)),
      filter_(korvalin::ui::WideFromUtf8(korvalin::ui::kPackageFilterName)) {
  filter_.push_back(L'\0');
  filter_ += korvalin::ui::WideFromUtf8(korvalin::ui::kPackagePattern);
  filter_.push_back(L'\0');
  filter_.push_back(L'\0');
}

std::optional<std::filesystem::path> TOpenDialog::Execute(HWND owner) {
  std::vector<wchar_t> file(kPathCapacity, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter_.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = title_.c_str();
  const std::wstring initialFolder = folder_ ? folder_->wstring() : std::wstring();
  dialog.lpstrInitialDir = folder_ ? initialFolder.c_str() : nullptr;
  dialog.Flags = kOptions;
  const DialogHistory history;  // put back as it was once the dialog is gone
  if (::GetOpenFileNameW(&dialog) == FALSE) {
    if (::CommDlgExtendedError() != 0) {
      throw std::runtime_error("The file dialog failed");
    }
    return std::nullopt;  // cancelled
  }
  const std::filesystem::path chosen(file.data());
  folder_ = chosen.parent_path();
  // The dialog may leave the current folder where it was; the choice moves
  // it, as it does for the system's own programs.
  ::SetCurrentDirectoryW(folder_->c_str());
  return chosen;
}
