// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <algorithm>

#include "Utf8Path.h"

namespace korvalin::cli {

void CommandLine::Add(std::string text, std::filesystem::path path) {
  texts_.push_back(std::move(text));
  paths_.push_back(std::move(path));
}

std::vector<std::string> CommandLine::Texts() const {
  return texts_.empty() ? texts_ : std::vector<std::string>(texts_.begin() + 1, texts_.end());
}

std::filesystem::path CommandLine::PathOf(const std::string& text) const {
  const auto found = std::find(texts_.begin(), texts_.end(), text);
  // "-o=DIR" and the like hand the parser part of an argument.
  return found != texts_.end() ? paths_[static_cast<std::size_t>(found - texts_.begin())]
                               : PathFromUtf8(text);
}

}  // namespace korvalin::cli
