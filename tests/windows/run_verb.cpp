// SPDX-License-Identifier: MIT
// Runs a file type's command for a file as Explorer does: "%1" in the
// registered command line becomes the file's path, and the line is started
// as it is, read by no shell. Waits for it and ends with its exit status.
//
//   korvalin-run-verb COMMAND FILE
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: korvalin-run-verb COMMAND FILE\n", stderr);
    return 2;
  }
  std::wstring line = argv[1];
  const std::wstring file = argv[2];
  const std::wstring placeholder = L"%1";
  const std::size_t at = line.find(placeholder);
  if (at == std::wstring::npos) {
    std::fputs("run-verb: the command has no %1\n", stderr);
    return 2;
  }
  line.replace(at, placeholder.size(), file);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "run-verb: cannot start the command (error %lu)\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
