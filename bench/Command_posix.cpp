// SPDX-License-Identifier: MIT
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "Command.h"

namespace korvalin::bench {

RunResult RunCommand(const std::vector<std::string>& command, std::chrono::seconds limit) {
  std::vector<char*> argv;
  for (const std::string& word : command) {
    argv.push_back(const_cast<char*>(word.c_str()));
  }
  argv.push_back(nullptr);
  std::fflush(stdout);  // or the child's copy of the buffer is written out again

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
      std::_Exit(126);
    }
    // The alarm survives exec, so the limit costs the timed run nothing.
    ::alarm(static_cast<unsigned>(limit.count()));
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  if (pid < 0) {
    throw std::runtime_error("cannot start " + command[0]);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) {
    throw std::runtime_error("lost " + command[0]);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) {
    return {static_cast<double>(limit.count()), usage.ru_maxrss, true};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& word : command) {
      line += (line.empty() ? "" : " ") + word;
    }
    throw std::runtime_error("command failed: " + line);
  }
  return {elapsed.count(), usage.ru_maxrss, false};
}

}  // namespace korvalin::bench
