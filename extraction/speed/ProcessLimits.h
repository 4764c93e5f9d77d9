// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>

namespace korvalin {

// What the system lets this process use now, one version per system.

// How many processors it may run on (its affinity, not the machine's
// count); at least 1.
unsigned UsableProcessors();

// How many more files it may have open at once, roughly: its limit less
// what it has open already; a large number where the system sets none.
std::size_t OpenFilesLeft();

}  // namespace korvalin
