// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>
#include <bit>
#include <limits>

#include "ProcessLimits.h"

namespace korvalin {

unsigned UsableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) == 0 || process == 0) {
    return std::max<unsigned>(::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS), 1);
  }
  return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
}

// Handles have no limit worth the name on Windows.
std::size_t OpenFilesLeft() { return std::numeric_limits<std::size_t>::max(); }

}  // namespace korvalin
