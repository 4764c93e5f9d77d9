// SPDX-License-Identifier: MIT
#include "SessionEnd.h"

namespace {

constexpr const wchar_t* kWatchClass = L"KorvalinSessionEndWatch";
// How long the system is kept waiting for a run to stop: stopping takes
// one block of a file, so this is only a bound for a stuck disk.
constexpr DWORD kStopWait = 5000;

}  // namespace

SessionEndWatch::SessionEndWatch(HWND owner)
    : owner_(owner),
      noRun_(::CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      ready_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      thread_(nullptr) {
  if (noRun_.value == nullptr || ready_.value == nullptr) {
    return;  // without the watch, a session end only reaches the window
  }
  thread_.value = ::CreateThread(nullptr, 0, &SessionEndWatch::ThreadMain, this, 0, nullptr);
  if (thread_.value != nullptr) {
    ::WaitForSingleObject(ready_.value, INFINITE);
  }
}

SessionEndWatch::~SessionEndWatch() {
  if (thread_.value == nullptr) {
    return;
  }
  if (window_ != nullptr) {
    ::PostMessageW(window_, WM_CLOSE, 0, 0);
  }
  ::WaitForSingleObject(thread_.value, INFINITE);
}

void SessionEndWatch::RunStarted() {
  if (noRun_.value != nullptr) {
    ::ResetEvent(noRun_.value);
  }
}

void SessionEndWatch::RunEnded() {
  if (noRun_.value != nullptr) {
    ::SetEvent(noRun_.value);
  }
}

DWORD WINAPI SessionEndWatch::ThreadMain(void* watch) {
  auto& self = *static_cast<SessionEndWatch*>(watch);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &SessionEndWatch::WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWatchClass;
  ::RegisterClassExW(&windowClass);  // already there for a second watch
  // Top-level, never shown: a message-only window is not told of the
  // session's end.
  self.window_ = ::CreateWindowExW(0, kWatchClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   instance, &self);
  ::SetEvent(self.ready_.value);
  if (self.window_ == nullptr) {
    return 1;
  }
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::DispatchMessageW(&message);
  }
  return 0;
}

LRESULT CALLBACK SessionEndWatch::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    ::SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* const self = reinterpret_cast<SessionEndWatch*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;  // never holds the session off
    case WM_ENDSESSION:
      if (wParam != FALSE && self != nullptr) {
        self->OnSessionEnded();
      }
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(window, message, wParam, lParam);
  }
}

void SessionEndWatch::OnSessionEnded() {
  stop_ = true;
  ::PostMessageW(owner_, kEndedMessage, 0, 0);
  // Once this returns, the system may end the process at any moment.
  ::WaitForSingleObject(noRun_.value, kStopWait);
}
