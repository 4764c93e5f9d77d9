// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvalin::cli {

// Hands the file at the absolute path `file` to the program the system
// opens such files with, as a double click in the file manager would: on
// Windows the shell's association, elsewhere xdg-open. No shell reads the
// path. Returns why it could not be handed over, or nothing once it was.
std::optional<std::string> OpenWithSystem(const std::filesystem::path& file);

}  // namespace korvalin::cli
