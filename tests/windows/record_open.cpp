// SPDX-License-Identifier: MIT
// Stands in for the program that opens a file type: appends the file it was
// given, in UTF-8, as a line of the record file.
//
//   korvalin-record-open RECORD FILE
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fputs("usage: korvalin-record-open RECORD FILE\n", stderr);
    return 2;
  }
  const std::wstring file = argv[2];
  const int size = WideCharToMultiByte(CP_UTF8, 0, file.data(), static_cast<int>(file.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string line(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, file.data(), static_cast<int>(file.size()), line.data(), size,
                      nullptr, nullptr);
  line += '\n';
  FILE* record = _wfopen(argv[1], L"ab");
  if (record == nullptr) {
    return 1;
  }
  const bool written = std::fwrite(line.data(), 1, line.size(), record) == line.size();
  return std::fclose(record) == 0 && written ? 0 : 1;
}
