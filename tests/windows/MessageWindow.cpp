// SPDX-License-Identifier: MIT
#include "MessageWindow.h"

namespace korvalin::testing {

HWND CreateMessageWindow(const wchar_t* className, WNDPROC procedure, void* owner) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  // A class name already registered in this process keeps its first procedure: registering it
  // again fails, and the window below is made with the first.
  windowClass.lpszClassName = className;
  ::RegisterClassExW(&windowClass);
  // Messages handled during creation arrive before the owner is stored, so the procedure sees null
  // user data then.
  const HWND window = ::CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        windowClass.hInstance, nullptr);
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  return window;
}

}  // namespace korvalin::testing
