// SPDX-License-Identifier: MIT
// The console and the entry point on Windows.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "CommandLine.h"
#include "RunCli.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

enum class StandardStream { input, output, error };

bool IsTerminal(StandardStream stream) {
  const int descriptors[] = {0, 1, 2};
  return ::_isatty(descriptors[static_cast<int>(stream)]) != 0;
}

std::optional<int> TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info) == 0) {
    return std::nullopt;
  }
  return info.srWindow.Right - info.srWindow.Left + 1;
}

// The console as the program needs it, for as long as it lives: UTF-8 out,
// and terminal sequences on standard error, which the progress line clears
// what it drew with. The user's console gets its own settings back, with
// everything written before in the program's.
class ConsoleSettings {
 public:
  ConsoleSettings() : codePage_(::GetConsoleOutputCP()), error_(::GetStdHandle(STD_ERROR_HANDLE)) {
    ::SetConsoleOutputCP(CP_UTF8);
    if (::GetConsoleMode(error_, &errorMode_) != 0) {
      modeSet_ = ::SetConsoleMode(error_, errorMode_ | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
  }
  ConsoleSettings(const ConsoleSettings&) = delete;
  ConsoleSettings& operator=(const ConsoleSettings&) = delete;
  ~ConsoleSettings() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (modeSet_) {
      ::SetConsoleMode(error_, errorMode_);
    }
    if (codePage_ != 0) {
      ::SetConsoleOutputCP(codePage_);
    }
  }

 private:
  UINT codePage_;
  HANDLE error_;
  DWORD errorMode_ = 0;
  bool modeSet_ = false;
};

}  // namespace
}  // namespace korvalin::cli

// The arguments arrive as UTF-16: paths are made from them directly, and
// only the parser sees them as UTF-8.
int wmain(int argc, wchar_t** argv) {
  const korvalin::cli::ConsoleSettings console;
  // Lines end in "\n" alone, as JSON Lines and scripts expect, and file data
  // goes to standard output unchanged.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  korvalin::cli::CommandLine commandLine;
  for (int i = 0; i < argc; ++i) {
    std::filesystem::path path(argv[i]);
    std::string text = korvalin::Utf8FromPath(path);
    commandLine.Add(std::move(text), std::move(path));
  }
  const korvalin::cli::Terminal terminal{
      korvalin::cli::IsTerminal(korvalin::cli::StandardStream::output),
      korvalin::cli::IsTerminal(korvalin::cli::StandardStream::error),
      korvalin::cli::TerminalColumns, true};
  return korvalin::cli::RunCli(commandLine, terminal);
}
