// SPDX-License-Identifier: MIT
#include "WindowsNames.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "AsciiCase.h"

namespace korvalin {
namespace {

bool IsDeviceName(std::string_view name) {
  // The part before the first dot, without trailing spaces, is what counts.
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') {
    base.remove_suffix(1);
  }
  const std::string lower = LowerAscii(base);
  static constexpr std::array<std::string_view, 6> kDevices{"con", "prn",    "aux",
                                                            "nul", "conin$", "conout$"};
  if (std::find(kDevices.begin(), kDevices.end(), lower) != kDevices.end()) {
    return true;
  }
  if (!lower.starts_with("com") && !lower.starts_with("lpt")) {
    return false;
  }
  // A port's number: one digit, where Windows counts the superscripts one
  // to three (U+00B9, U+00B2, U+00B3, here in UTF-8) as digits too.
  const std::string_view number = std::string_view(lower).substr(3);
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

bool IsWindowsFileName(const std::string& name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') {
    return false;
  }
  const bool badCharacter = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 ||
           std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
  });
  return !badCharacter && !IsDeviceName(name);
}

}  // namespace korvalin
