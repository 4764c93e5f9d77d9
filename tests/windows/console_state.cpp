// SPDX-License-Identifier: MIT
// Runs a program in this process's console and tells whether it left the
// console as it found it: the output code page, and the modes of the
// screen buffer and of the input. The console is the user's (a cmd.exe or
// PowerShell window); what a program changes there stays after it ends.
//
//   korvalin-console-state REPORT_FILE COMMAND_LINE
// Writes "unchanged" into REPORT_FILE and exits 0, or writes what changed
// and exits 1; exits 2 when there is no console or the program does not
// start. The report goes to a file: the console redraws what is written to
// it, spaces as cursor moves.
#include <windows.h>

#include <cstdio>

namespace {

struct ConsoleState {
  UINT outputCodePage = 0;
  UINT inputCodePage = 0;
  DWORD outputMode = 0;
  DWORD inputMode = 0;
};

ConsoleState CurrentState() {
  ConsoleState state;
  state.outputCodePage = ::GetConsoleOutputCP();
  state.inputCodePage = ::GetConsoleCP();
  ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &state.outputMode);
  ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &state.inputMode);
  return state;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    return 2;
  }
  std::FILE* const report = ::_wfopen(argv[1], L"w");
  if (report == nullptr) {
    return 2;
  }
  if (::GetConsoleOutputCP() == 0) {
    std::fputs("no console\n", report);
    std::fclose(report);
    return 2;
  }
  // A code page the program is unlikely to choose, as a Western European
  // user's console has it.
  ::SetConsoleOutputCP(850);
  const ConsoleState before = CurrentState();

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(nullptr, argv[2], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
    std::fprintf(report, "cannot start the program: error %lu\n", ::GetLastError());
    std::fclose(report);
    return 2;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);

  const ConsoleState after = CurrentState();
  bool changed = false;
  if (after.outputCodePage != before.outputCodePage) {
    std::fprintf(report, "output code page %u became %u\n", before.outputCodePage,
                 after.outputCodePage);
    changed = true;
  }
  if (after.inputCodePage != before.inputCodePage) {
    std::fprintf(report, "input code page %u became %u\n", before.inputCodePage,
                 after.inputCodePage);
    changed = true;
  }
  if (after.outputMode != before.outputMode) {
    std::fprintf(report, "output mode 0x%lx became 0x%lx\n", before.outputMode, after.outputMode);
    changed = true;
  }
  if (after.inputMode != before.inputMode) {
    std::fprintf(report, "input mode 0x%lx became 0x%lx\n", before.inputMode, after.inputMode);
    changed = true;
  }
  if (!changed) {
    std::fputs("unchanged\n", report);
  }
  std::fclose(report);
  return changed ? 1 : 0;
}
