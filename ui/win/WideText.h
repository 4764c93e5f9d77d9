// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvalin::ui {

// UTF-8, the texts' form everywhere else, as the UTF-16 that the Win32 API
// takes, and back.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

}  // namespace korvalin::ui
