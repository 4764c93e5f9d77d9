// SPDX-License-Identifier: MIT
#include "BoxCloser.h"

#include <dlgs.h>

#include "MessageWindow.h"

namespace {

// Class name under which CreateMessageWindow registers the hidden window that carries the timer.
constexpr const wchar_t* kClassName = L"KorvalinTestBoxCloser";
// The constructor starts and the destructor stops the same single timer by this id.
constexpr UINT_PTR kTimerId = 1;

// The buffer has room for the text plus its terminator, then shrinks to the count GetWindowTextW
// actually copied, so a window without text gives an empty string.
std::wstring TextOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Names of 64 units or more are cut to 63; the names compared here, "Static" and "#32770", are far
// shorter.
std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Called for each child of a box with the Box being filled. Only visible Static children count: an
// icon static sets icon, and each non-empty text static overwrites text, so with several the last
// one enumerated wins. Returning TRUE visits every child.
BOOL CALLBACK ReadChild(HWND child, LPARAM target) {
  auto& box = *reinterpret_cast<BoxCloser::Box*>(target);
  if (::IsWindowVisible(child) == FALSE || _wcsicmp(ClassOf(child).c_str(), L"Static") != 0) {
    return TRUE;
  }
  // SS_TYPEMASK isolates the static's type bits from its other style bits.
  if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
    box.icon = box.icon || ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
  } else if (std::wstring text = TextOf(child); !text.empty()) {
    box.text = std::move(text);
  }
  return TRUE;
}

// A file dialog is a dialog too, with a list and a name box.
bool IsFileDialog(HWND window) {
  // Any one of the three file-dialog controls is enough to leave the window to DialogAnswerer.
  return ::GetDlgItem(window, lst1) != nullptr || ::GetDlgItem(window, cmb13) != nullptr ||
         ::GetDlgItem(window, edt1) != nullptr;
}

// Gathers visible standard-dialog-class windows of this thread that are not file dialogs; each is
// read and answered later, after enumeration ends.
BOOL CALLBACK CollectBox(HWND window, LPARAM boxes) {
  if (::IsWindowVisible(window) != FALSE && ClassOf(window) == L"#32770" && !IsFileDialog(window)) {
    reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
  }
  return TRUE;
}

}  // namespace

// WindowProc finds this object through the window's GWLP_USERDATA; the 50 ms timer fires from
// whatever message loop this thread runs, a box's own modal loop included.
BoxCloser::BoxCloser() {
  window_ = korvalin::testing::CreateMessageWindow(kClassName, &BoxCloser::WindowProc, this);
  ::SetTimer(window_, kTimerId, 50, nullptr);
}

// The timer is stopped before its window goes, so no tick reaches a half-destroyed closer.
BoxCloser::~BoxCloser() {
  ::KillTimer(window_, kTimerId);
  ::DestroyWindow(window_);
}

// Until the window's user data holds the closer, ticks are ignored; every WM_TIMER is answered
// with 0.
LRESULT CALLBACK BoxCloser::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    if (auto* const closer =
            reinterpret_cast<BoxCloser*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      closer->CloseOpenBoxes();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// All boxes are collected before any is touched, so a box that closes does not disturb the
// enumeration. Each box's caption is its own window text, its message and icon come from its
// children, and IDOK is posted so the box closes from its own loop.
void BoxCloser::CloseOpenBoxes() {
  std::vector<HWND> open;
  ::EnumThreadWindows(::GetCurrentThreadId(), CollectBox, reinterpret_cast<LPARAM>(&open));
  for (const HWND box : open) {
    Box seen{TextOf(box), {}, false};
    ::EnumChildWindows(box, ReadChild, reinterpret_cast<LPARAM>(&seen));
    // Boxes() lists the boxes in the order they were answered.
    boxes_.push_back(std::move(seen));
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
}
