// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

namespace korvalin::testing {

// A message-only window of the class `className` (registered here with
// `procedure`), whose user data points at `owner`: how the test helpers get
// their timers and posted messages handled by the window's message loop.
HWND CreateMessageWindow(const wchar_t* className, WNDPROC procedure, void* owner);

}  // namespace korvalin::testing
