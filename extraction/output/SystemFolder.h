// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace korvalin {

// Whether `folder` is one of the system's own that stand for devices and
// processes (/dev, /proc, /sys on Linux), such as the folder of /dev/stdin.
// A package reached there has no folder of its own to write into, and
// neither program writes next to it.
bool IsSystemFolder(const std::filesystem::path& folder);

}  // namespace korvalin
