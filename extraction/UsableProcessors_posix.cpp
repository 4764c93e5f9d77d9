// SPDX-License-Identifier: MIT
#include <sched.h>

#include <algorithm>

#include "UsableProcessors.h"

namespace korvalin {

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Pid 0 asks for the calling thread's set; if that fails, one processor is assumed, so no second
  // thread.
  if (::sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

}  // namespace korvalin
