// SPDX-License-Identifier: MIT
#include "OutputFileName.h"

#include "ExtractError.h"

namespace korvalin {
namespace {

// True only for a letter of either case followed by a colon: "C:x" and "d:" qualify, but "1:" and
// "C" do not.
bool HasDrivePrefix(const std::string& name) {
  if (name.size() < 2 || name[1] != ':') {
    return false;
  }
  const char letter = name[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

// The part of a stored name that is written, before it is checked.
std::string LastComponent(const std::string& storedName) {
  // The drive prefix goes first so that "C:a.txt" keeps "a.txt". Then everything through the last
  // separator goes, so "C:dir\sub/a.txt" gives "a.txt" and "dir/" gives "".
  std::string name = HasDrivePrefix(storedName) ? storedName.substr(2) : storedName;
  if (const auto separator = name.find_last_of("\\/"); separator != std::string::npos) {
    name.erase(0, separator + 1);
  }
  return name;
}

bool IsFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && SystemCanHold(name);
}

}  // namespace

std::optional<std::string> ValidOutputFileName(const std::string& storedName) {
  std::string name = LastComponent(storedName);
  return IsFileName(name) ? std::optional(std::move(name)) : std::nullopt;
}

std::string OutputFileName(const std::string& storedName) {
  std::string name = LastComponent(storedName);
  if (!IsFileName(name)) {
    throw ExtractError::CannotCreateFile(name);
  }
  return name;
}

std::string SelectionName(const std::string& storedName) {
  // Where no file name is left, as with "dir/", the stored name stands as it is.
  return ValidOutputFileName(storedName).value_or(storedName);
}

}  // namespace korvalin
