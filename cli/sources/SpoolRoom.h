// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace korvalin::cli {

// The room a copy of standard input must leave free on the file system it
// goes to, so that an endless or enormous stream ends in an error before
// that file system is full: a twentieth of it, never more than 256 MiB.
inline std::uint64_t SpoolReserve(std::uint64_t fileSystemSize) {
  return std::min<std::uint64_t>(fileSystemSize / 20, std::uint64_t{256} << 20);
}

// Whether `more` bytes still fit with that room left.
inline bool SpoolHasRoom(std::uint64_t available, std::uint64_t fileSystemSize,
                         std::uint64_t more) {
  return available >= more && available - more >= SpoolReserve(fileSystemSize);
}

// Why the copy stopped.
inline std::string SpoolFullMessage(const std::string& folder, std::uint64_t fileSystemSize) {
  const std::uint64_t reserve = SpoolReserve(fileSystemSize);
  const std::string room = reserve >= (std::uint64_t{1} << 20)
                               ? std::to_string(reserve >> 20) + " MiB"
                               : std::to_string(reserve >> 10) + " KiB";
  return "cannot copy standard input to a temporary file: it would leave less than " + room +
         " free in " + folder;
}

}  // namespace korvalin::cli
