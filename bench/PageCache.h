// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace korvalin::bench {

// Writes every dirty page of the machine back to disk, so that one run's
// writeback does not land in the next run's time.
void WriteBackEverything();

// Asks the kernel to drop a file from the page cache, then checks with
// mincore how much of it is still cached: 0 when the eviction took, up to 1.
double EvictFromPageCache(const std::filesystem::path& file);

}  // namespace korvalin::bench
