// SPDX-License-Identifier: MIT
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "Command.h"

namespace korvalin::bench {
namespace {

// The peak resident memory of a stopped process's current program, from its
// /proc status (VmHWM), in KiB.
long PeakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::stol(line.substr(6));
    }
  }
  return 0;
}

std::string CommandLine(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& word : command) {
    line += (line.empty() ? "" : " ") + word;
  }
  return line;
}

}  // namespace

// The peak memory comes from the traced child as it exits, not from wait4's
// ru_maxrss: exec folds the forking process's own peak into that, which
// would hide a small program's peak behind the benchmark's.
RunResult RunCommand(const std::vector<std::string>& command, std::chrono::seconds limit,
                     bool discardErrors) {
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  std::fflush(stdout);  // or the child's copy of the buffer is written out again

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr ||
        (discardErrors && std::freopen("/dev/null", "w", stderr) == nullptr)) {
      std::_Exit(126);
    }
    // Where tracing is not allowed, the run goes on untraced.
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    // The alarm survives exec, so the limit costs the timed run nothing.
    ::alarm(static_cast<unsigned>(limit.count()));
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  if (pid < 0) {
    throw std::runtime_error("cannot start " + command[0]);
  }
  long peakKiB = 0;
  int status = 0;
  rusage usage{};
  bool traced = false;
  while (true) {
    if (::wait4(pid, &status, 0, &usage) != pid) {
      throw std::runtime_error("lost " + command[0]);
    }
    if (!WIFSTOPPED(status)) {
      break;
    }
    int passOn = 0;
    if (!traced) {  // stopped after exec: from now on, stop again at the exit
      // A script that execs its program stops again at that exec, which is
      // no signal to pass on.
      ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
               PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
      traced = true;
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      peakKiB = PeakResidentKiB(pid);
    } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) {
      // the run goes on in the new program
    } else {
      passOn = WSTOPSIG(status);  // a signal for the program itself, e.g. the alarm
    }
    ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(passOn)));
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (!traced) {
    peakKiB = usage.ru_maxrss;  // an upper bound, see above
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return {static_cast<double>(limit.count()), peakKiB, true};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("command failed: " + CommandLine(command));
  }
  return {elapsed.count(), peakKiB, false};
}

}  // namespace korvalin::bench
