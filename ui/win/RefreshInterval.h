// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <chrono>

// How long one refresh of the screen that `window` is on lasts: the
// monitor's own rate, or 60 Hz where the system does not tell it.
std::chrono::steady_clock::duration RefreshInterval(HWND window);
