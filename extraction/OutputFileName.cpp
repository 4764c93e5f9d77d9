// SPDX-License-Identifier: MIT
#include "OutputFileName.h"

#include "ExtractError.h"

namespace korvalin {
namespace {

bool HasDrivePrefix(const std::string& name) {
  // Only an ASCII letter followed by a colon counts, so "c:x" has a prefix and "1:x" does not.
  if (name.size() < 2 || name[1] != ':') {
    return false;
  }
  const char letter = name[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace

std::string OutputNameCandidate(const std::string& storedName) {
  // The prefix goes before the separator search, so "C:..\a" becomes "..\a" and then "a".
  std::string name = HasDrivePrefix(storedName) ? storedName.substr(2) : storedName;
  if (const auto separator = name.find_last_of("\\/"); separator != std::string::npos) {
    name.erase(0, separator + 1);
  }
  return name;
}

std::string OutputFileName(const std::string& storedName) {
  std::string name = OutputNameCandidate(storedName);
  // A trailing separator leaves nothing: "C:dir\" gives "", and "a/.." gives "..".
  if (name.empty() || name == "." || name == ".." || !SystemCanHold(name)) {
    throw ExtractError::CannotCreateFile(name);
  }
  return name;
}

}  // namespace korvalin
