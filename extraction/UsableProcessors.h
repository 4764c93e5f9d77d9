// SPDX-License-Identifier: MIT
#pragma once

namespace korvalin {

// How many processors this process may run on now (its affinity, not the
// machine's count); at least 1.
unsigned UsableProcessors();

// Whether a run should use a second thread: `threads` is the run's setting
// (0 = as the process's processors allow, 1 = never, 2 or more = always).
bool UseSecondThread(unsigned threads);

}  // namespace korvalin
