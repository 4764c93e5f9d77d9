// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace korvalin {

// Paths to and from UTF-8 text, the same on every system (a plain
// std::string would go through the ANSI code page on Windows).
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace korvalin
