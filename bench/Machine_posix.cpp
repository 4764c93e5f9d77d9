// SPDX-License-Identifier: MIT
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "Machine.h"

namespace korvalin::bench {
namespace {

// Returns the text after the colon and its following space on the first "model name" line of
// /proc/cpuinfo, or the fallback text when no line qualifies.
std::string ProcessorModel() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.starts_with("model name")) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos && colon + 2 <= line.size()) {
        return line.substr(colon + 2);
      }
    }
  }
  return "unknown processor";
}

// Counts the CPUs in this process's affinity mask, which can be fewer than the machine has; 0 when
// the mask cannot be read.
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// The file system type of the mount that holds `path`: the longest mount
// point that is a prefix of it.
std::string FileSystemOf(const std::filesystem::path& path) {
  // canonical resolves links and relative parts so the text compares with absolute mount points;
  // it throws when the path does not exist.
  const std::string target = std::filesystem::canonical(path).string();
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  std::size_t bestLength = 0;
  std::string best = "unknown file system";
  while (std::getline(mounts, line)) {
    // id parent major:minor root mountpoint options [optional...] - type source ...
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, word;
    fields >> id >> parent >> device >> root >> mountPoint;
    // Skips the optional fields up to the lone "-" that comes before the type.
    while (fields >> word && word != "-") {
    }
    std::string type;
    fields >> type;
    // The prefix must end at a path component: "/home2/x" is not under "/home", since the next
    // character is '2', not '/'.
    const bool holds =
        target == mountPoint ||
        (target.starts_with(mountPoint) && (mountPoint == "/" || target[mountPoint.size()] == '/'));
    // Ties go to the later line.
    if (holds && mountPoint.size() >= bestLength) {
      bestLength = mountPoint.size();
      best = type;
    }
  }
  return best;
}

std::string Kernel() {
  utsname name{};
  return ::uname(&name) == 0 ? std::string(name.sysname) + " " + name.release : "unknown kernel";
}

std::string LoadAverage() {
  std::ifstream loadavg("/proc/loadavg");
  std::string oneMinute;
  // Its first field is the one-minute average.
  loadavg >> oneMinute;
  return oneMinute.empty() ? "unknown" : oneMinute;
}

}  // namespace

std::string DescribeMachine(const std::filesystem::path& workFolder) {
  std::ostringstream text;
  text << ProcessorModel() << ", " << std::thread::hardware_concurrency() << " cores ("
       << UsableCores() << " usable by this process); work folder on " << FileSystemOf(workFolder)
       << "; " << Kernel() << "; load average " << LoadAverage() << " at the start";
  return text.str();
}

}  // namespace korvalin::bench
