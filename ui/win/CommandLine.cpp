// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <windows.h>
// The rest of the system headers need windows.h first.
#include <shellapi.h>

#include <memory>

#include "WideText.h"

CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments) {
  CommandLine parsed;
  // Once "--" has been seen, every later argument is a package, even one that starts with "-": `--
  // -x.cil` names the file "-x.cil".
  bool optionsEnded = false;
  for (const std::wstring& argument : arguments) {
    if (!optionsEnded && argument == L"--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == L"-h" || argument == L"--help")) {
      // Help and version answer at once and drop any package seen before, so `a.cil --help` asks
      // for help and later arguments are never checked.
      return {CommandLine::Request::help, std::nullopt, {}};
    } else if (!optionsEnded && argument == L"--version") {
      return {CommandLine::Request::version, std::nullopt, {}};
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == L'-') {
      return {CommandLine::Request::usageError, std::nullopt,
              "unknown option '" + korvalin::ui::Utf8FromWide(argument) + "'"};
    } else if (parsed.package) {
      return {CommandLine::Request::usageError, std::nullopt, "one package at a time"};
    } else {
      parsed.package = std::filesystem::path(argument);
    }
  }
  return parsed;
}

std::vector<std::wstring> ProcessArguments() {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> arguments(
      ::CommandLineToArgvW(::GetCommandLineW(), &count), &::LocalFree);
  // Null means the parse failed; a count of at least one includes the program's name, which is
  // skipped below.
  if (!arguments || count < 1) {
    return {};
  }
  // The strings are copied out here, before LocalFree releases the array as `arguments` goes.
  return {arguments.get() + 1, arguments.get() + count};
}
