// SPDX-License-Identifier: MIT
// For the Windows files only: whether a name reaches a file that bears it.
#pragma once

#include <filesystem>

namespace korvalin {

// What the last component of a path reaches in its folder. Windows gives a
// long-named file a short one as well ("MY_I~PUD.WMF" for "my important
// document.wmf") and opens, renames and replaces the file by either: a
// record named as another file's short name would reach that file.
enum class NameReaches {
  nothing,       // no entry answers to the name
  itsOwnEntry,   // an entry whose name it is, in any case
  anotherEntry,  // an entry of another name, answering to it as its short name
  unknown,       // the system could not tell
};

NameReaches WhatNameReaches(const std::filesystem::path& path);

}  // namespace korvalin
