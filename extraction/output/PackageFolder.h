// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace korvalin {

// The folder that holds `package`: where the programs put its files unless
// told otherwise. A bare file name gives the current directory, ".".
std::filesystem::path FolderOfPackage(const std::filesystem::path& package);

}  // namespace korvalin
