// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "ExtractProgress.h"

namespace korvalin::ui {

// Thrown by a window's PumpEvents to stop the run when the window was closed
// during it.
struct WindowClosed {};

// A window's run: extracts `package` into the folder that holds it, reporting
// to `progress`. Returns the count, or nothing when the window was closed
// during the run, or `stop` (which may be null) was set: then the file being
// written is removed. A package in a system folder (/dev/stdin) is refused
// with an ExtractError. Other errors leave for the window to show.
std::optional<std::int32_t> ExtractNextToPackage(const std::filesystem::path& package,
                                                 TExtractProgress& progress,
                                                 const std::atomic<bool>* stop = nullptr);

}  // namespace korvalin::ui
