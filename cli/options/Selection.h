// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace korvalin::cli {

// Whether `name` matches the shell pattern `glob`: "*" any run of
// characters, "?" one character, "[abc]", "[a-z]" and "[!abc]" one of a
// set, all by code point ("[é]" is one character). Letters match in either
// case, "É" as "é", as names do on the format's home system.
bool GlobMatches(const std::string& glob, const std::string& name);

// Which records a run takes, by output name: those matching any include
// pattern (every record when there is none) and no exclude pattern.
class Selection {
 public:
  Selection(std::vector<std::string> include, std::vector<std::string> exclude)
      : include_(std::move(include)), exclude_(std::move(exclude)) {}

  bool Takes(const std::string& name) const;

 private:
  std::vector<std::string> include_;
  std::vector<std::string> exclude_;
};

}  // namespace korvalin::cli
