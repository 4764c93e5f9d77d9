// SPDX-License-Identifier: MIT
#include "TApplication.h"

#include <windows.h>
// The rest of the system headers need windows.h first.
#include <commctrl.h>

#include <string_view>

#include "MessageLoop.h"
#include "WideText.h"
#include "WindowTexts.h"

namespace {

constexpr int kUsageError = 2;

constexpr std::string_view kHelp =
    "Usage: korvalin [PACKAGE]\n"
    "Opens the window that writes out the files embedded in a clip-gallery package (*.cil)\n"
    "next to the package. With PACKAGE, extracts it at once, as dropping it on the window does.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

// The terminal's handle for `which` (STD_OUTPUT_HANDLE or STD_ERROR_HANDLE),
// borrowing the parent's console when the program has none of its own, as a
// window program started from a console does.
HANDLE TerminalHandle(DWORD which) {
  HANDLE handle = ::GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    if (::AttachConsole(ATTACH_PARENT_PROCESS) != FALSE) {
      handle = ::GetStdHandle(which);
    }
  }
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// Writes UTF-8 `text` where a person will read it; a box when no terminal
// is at hand.
void Tell(std::string_view text, DWORD which, UINT boxIcon) {
  const HANDLE terminal = TerminalHandle(which);
  if (terminal == nullptr) {
    ::MessageBoxW(nullptr, korvalin::ui::WideFromUtf8(text).c_str(), TApplication::Title().c_str(),
                  MB_OK | boxIcon);
    return;
  }
  DWORD mode = 0;
  if (::GetConsoleMode(terminal, &mode) != FALSE) {
    const std::wstring wide = korvalin::ui::WideFromUtf8(text);
    DWORD written = 0;
    ::WriteConsoleW(terminal, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    DWORD written = 0;
    ::WriteFile(terminal, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

}  // namespace

TApplication::TApplication(int /*argc*/, char** /*argv*/)
    : commandLine_(ParseCommandLine(ProcessArguments())) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS;
  ::InitCommonControlsEx(&controls);
}

std::optional<int> TApplication::HandleInformationArguments(int /*argc*/, char** /*argv*/) {
  const CommandLine commandLine = ParseCommandLine(ProcessArguments());
  switch (commandLine.request) {
    case CommandLine::Request::window:
      return std::nullopt;
    case CommandLine::Request::help:
      Tell(kHelp, STD_OUTPUT_HANDLE, MB_ICONINFORMATION);
      return 0;
    case CommandLine::Request::version:
      Tell("korvalin " KORVALIN_VERSION "\n", STD_OUTPUT_HANDLE, MB_ICONINFORMATION);
      return 0;
    case CommandLine::Request::usageError:
      Tell("korvalin: " + commandLine.usageError + "\nUsage: korvalin [PACKAGE]\n",
           STD_ERROR_HANDLE, MB_ICONERROR);
      return kUsageError;
  }
  return kUsageError;
}

int TApplication::exec() {
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    DispatchWindowMessage(message);
  }
  return static_cast<int>(message.wParam);
}

std::wstring TApplication::Title() {
  return korvalin::ui::WideFromUtf8(korvalin::ui::kApplicationTitle);
}
