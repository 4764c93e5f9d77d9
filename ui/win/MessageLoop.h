// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

// Hands a message to its window, letting the window's top-level parent turn
// Tab into moving the focus and Enter into pressing the default button first,
// as a dialog does.
void DispatchWindowMessage(MSG& message);
