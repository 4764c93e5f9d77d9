// SPDX-License-Identifier: MIT
#include "PostedCall.h"

#include <utility>

namespace {

constexpr const wchar_t* kClassName = L"KorvalinTestPostedCall";
constexpr UINT kCallMessage = WM_APP + 7;

}  // namespace

PostedCall::PostedCall(std::function<void()> call) : call_(std::move(call)) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &PostedCall::WindowProc;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  ::RegisterClassExW(&windowClass);
  window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  ::PostMessageW(window_, kCallMessage, 0, 0);
}

PostedCall::~PostedCall() { ::DestroyWindow(window_); }

LRESULT CALLBACK PostedCall::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallMessage) {
    if (auto* const posted =
            reinterpret_cast<PostedCall*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      posted->ran_ = true;
      posted->call_();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}
