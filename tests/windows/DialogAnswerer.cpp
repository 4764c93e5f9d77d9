// SPDX-License-Identifier: MIT
#include "DialogAnswerer.h"

#include <commdlg.h>
#include <dlgs.h>

#include "MessageWindow.h"

namespace {

constexpr const wchar_t* kClassName = L"KorvalinTestDialogAnswerer";
constexpr UINT_PTR kTimerId = 1;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  // A message box is a dialog too, but has no name box.
  if (::IsWindowVisible(window) != FALSE && std::wstring(name) == L"#32770" &&
      (::GetDlgItem(window, cmb13) != nullptr || ::GetDlgItem(window, edt1) != nullptr)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

DialogAnswerer::DialogAnswerer(std::vector<std::wstring> names) : names_(std::move(names)) {
  window_ = korvalin::testing::CreateMessageWindow(kClassName, &DialogAnswerer::WindowProc, this);
  ::SetTimer(window_, kTimerId, 100, nullptr);
}

DialogAnswerer::~DialogAnswerer() {
  ::KillTimer(window_, kTimerId);
  ::DestroyWindow(window_);
}

LRESULT CALLBACK DialogAnswerer::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_TIMER) {
    if (auto* const answerer =
            reinterpret_cast<DialogAnswerer*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      answerer->AnswerOpenDialog();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Answers a dialog again at every tick until it is gone: one that was not
// ready for its name yet would otherwise wait for ever.
void DialogAnswerer::AnswerOpenDialog() {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
  if (dialog == nullptr) {
    return;
  }
  if (dialog != answered_) {
    if (folders_.size() >= names_.size()) {
      return;
    }
    answered_ = dialog;
    wchar_t folder[MAX_PATH] = {};
    ::SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
    folders_.emplace_back(folder);
  }
  // The name box: a combo box in newer dialogs, an edit box in older ones.
  HWND nameBox = ::GetDlgItem(dialog, cmb13);
  if (nameBox == nullptr) {
    nameBox = ::GetDlgItem(dialog, edt1);
  }
  ::SetWindowTextW(nameBox, names_[folders_.size() - 1].c_str());
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
