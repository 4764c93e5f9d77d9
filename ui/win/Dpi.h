// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// The form is laid out at 96 pixels per inch; these scale it to a window's
// monitor. The per-monitor functions are looked up when the program runs,
// so that systems without them fall back to the system-wide DPI.

inline constexpr UINT kDesignDpi = 96;

// A length laid out at 96 DPI, at `dpi`.
int Scale(int designLength, UINT dpi);

// The DPI of the monitor that `window` is on.
UINT DpiOfWindow(HWND window);

// The outer size of a window whose client area is `client` wide and high.
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, UINT dpi);
