// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the program's arguments ask for: `korvalin [PACKAGE]`, or help, or
// the version.
struct CommandLine {
  enum class Request { window, help, version, usageError };
  Request request = Request::window;
  std::optional<std::filesystem::path> package;
  std::string usageError;  // UTF-8, for Request::usageError
};

// Reads the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::wstring>& arguments);

// The process's own arguments after its name, as the wide strings they are.
std::vector<std::wstring> ProcessArguments();
