// SPDX-License-Identifier: MIT
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <limits>

#include "ProcessLimits.h"

namespace korvalin {
namespace {

// The descriptors open now, as the system lists them; nothing lost where it
// cannot say (the limit alone then counts).
std::size_t FilesOpen() {
  DIR* const folder = ::opendir("/proc/self/fd");
  if (folder == nullptr) {
    return 0;
  }
  std::size_t count = 0;
  while (::readdir(folder) != nullptr) {
    ++count;
  }
  ::closedir(folder);
  return count;
}

}  // namespace

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) {
    return 1;
  }
  return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
}

std::size_t OpenFilesLeft() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > std::numeric_limits<std::size_t>::max()) {
    return std::numeric_limits<std::size_t>::max();
  }
  const auto most = static_cast<std::size_t>(limit.rlim_cur);
  const std::size_t open = FilesOpen();
  return most > open ? most - open : 0;
}

}  // namespace korvalin
