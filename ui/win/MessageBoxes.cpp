// SPDX-License-Identifier: MIT
#include "MessageBoxes.h"

#include "WideText.h"
#include "WindowTexts.h"

namespace {

// Both texts are converted from UTF-8 for MessageBoxW; MB_SETFOREGROUND brings the box forward,
// and its answer is ignored, OK being the only button.
void ShowBox(HWND owner, const std::string& text, UINT icon) {
  const std::wstring title = korvalin::ui::WideFromUtf8(korvalin::ui::kApplicationTitle);
  ::MessageBoxW(owner, korvalin::ui::WideFromUtf8(text).c_str(), title.c_str(),
                MB_OK | icon | MB_SETFOREGROUND);
}

}  // namespace

void ShowResultBox(HWND owner, std::int32_t count) {
  // An icon of 0 adds no icon flag, so the result box shows none.
  ShowBox(owner, korvalin::ui::ResultBoxText(count), 0);
}

void ShowErrorBox(HWND owner, const std::string& message) {
  ShowBox(owner, korvalin::ui::ErrorBoxText(message), MB_ICONERROR);
}

void ShowErrorBox(HWND owner, const std::exception& error) {
  ShowBox(owner, korvalin::ui::ErrorBoxText(error), MB_ICONERROR);
}
