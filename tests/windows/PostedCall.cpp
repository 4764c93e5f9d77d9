// SPDX-License-Identifier: MIT
#include "PostedCall.h"

#include <utility>

#include "MessageWindow.h"

namespace {

constexpr const wchar_t* kClassName = L"KorvalinTestPostedCall";
// The WM_APP range is for a program's own messages, so no system message uses this value.
constexpr UINT kCallMessage = WM_APP + 7;

}  // namespace

PostedCall::PostedCall(std::function<void()> call) : call_(std::move(call)) {
  window_ = korvalin::testing::CreateMessageWindow(kClassName, &PostedCall::WindowProc, this);
  ::PostMessageW(window_, kCallMessage, 0, 0);
}

PostedCall::~PostedCall() { ::DestroyWindow(window_); }

LRESULT CALLBACK PostedCall::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallMessage) {
    if (auto* const posted =
            reinterpret_cast<PostedCall*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      // Set before the call, so Ran() already reads true inside it.
      posted->ran_ = true;
      posted->call_();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}
