// SPDX-License-Identifier: MIT
#include "MessageLoop.h"

void DispatchWindowMessage(MSG& message) {
  // Messages without a window skip the dialog check; one the dialog manager consumes is not
  // dispatched again.
  if (message.hwnd != nullptr) {
    const HWND topLevel = ::GetAncestor(message.hwnd, GA_ROOT);
    if (topLevel != nullptr && ::IsDialogMessageW(topLevel, &message) != FALSE) {
      return;
    }
  }
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}
