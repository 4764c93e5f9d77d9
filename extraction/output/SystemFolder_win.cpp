// SPDX-License-Identifier: MIT
#include "SystemFolder.h"

namespace korvalin {

// Devices on Windows have no folder ("CON", "\\.\..."), so a package path
// always names a real one.
bool IsSystemFolder(const std::filesystem::path&) { return false; }

}  // namespace korvalin
