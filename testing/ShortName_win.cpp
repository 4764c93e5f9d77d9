// SPDX-License-Identifier: MIT
#include "ShortName_win.h"

#include <windows.h>

#include <string>

namespace korvalin::testing {

std::filesystem::path ShortNameOf(const std::filesystem::path& file) {
  // With no buffer, the call returns the room needed, terminating null included.
  const DWORD room = ::GetShortPathNameW(file.c_str(), nullptr, 0);
  if (room == 0) {
    return {};
  }
  std::wstring shortPath(room, L'\0');
  const DWORD length = ::GetShortPathNameW(file.c_str(), shortPath.data(), room);
  // A result of room or more means the name grew between the two calls.
  if (length == 0 || length >= room) {
    return {};
  }
  shortPath.resize(length);
  const std::filesystem::path shortName = std::filesystem::path(shortPath).filename();
  // A file whose name already is its short name gets an empty path.
  return shortName == file.filename() ? std::filesystem::path() : shortName;
}

}  // namespace korvalin::testing
