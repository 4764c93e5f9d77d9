// SPDX-License-Identifier: MIT
#include "Dpi.h"

namespace {

// A function of user32.dll that older systems lack, or null.
template <typename Function>
Function User32Function(const char* name) {
  // GetModuleHandleW only finds a module already loaded and adds no reference to it, so nothing
  // has to be freed.
  const HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) {
    return nullptr;
  }
  // GetProcAddress gives null for a function this system lacks, and the casts keep it null for the
  // caller's check.
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

}  // namespace

int Scale(int designLength, UINT dpi) {
  // MulDiv multiplies in 64 bits and rounds to the nearest integer: Scale(89, 120) is 89 * 120 /
  // 96 = 111.25, so 111.
  return ::MulDiv(designLength, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
}

UINT DpiOfWindow(HWND window) {
  const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    // Zero means no usable window, so the system-wide DPI is used instead.
    if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
      return dpi;
    }
  }
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // A screen DC that reports no DPI falls back to the design DPI, so Scale then leaves lengths
  // unchanged.
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, UINT dpi) {
  const auto adjustForDpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, client.cx, client.cy};
  // FALSE: the window has no menu. Without the per-DPI function, or when it fails, the frame is
  // measured at the system DPI.
  if (adjustForDpi == nullptr || adjustForDpi(&frame, style, FALSE, exStyle, dpi) == FALSE) {
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  }
  // The adjusted frame grows to negative left and top, so its width and height come from the
  // differences.
  return {frame.right - frame.left, frame.bottom - frame.top};
}
