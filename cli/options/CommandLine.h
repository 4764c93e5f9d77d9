// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvalin::cli {

// The program's arguments twice over: as UTF-8 text for the option parser,
// and as the paths they name, made straight from what the system passed
// (so that a Windows name never goes through UTF-8 and back).
class CommandLine {
 public:
  void Add(std::string text, std::filesystem::path path);

  // The arguments after the program's name, for the parser.
  std::vector<std::string> Texts() const;
  // The path of the argument whose text is `text`.
  std::filesystem::path PathOf(const std::string& text) const;

 private:
  std::vector<std::string> texts_;
  std::vector<std::filesystem::path> paths_;
};

}  // namespace korvalin::cli
