// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string>

namespace korvalin {

// Converts UTF-16 code units to UTF-8. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::span<const char16_t> units);

}  // namespace korvalin
