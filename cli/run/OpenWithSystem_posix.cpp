// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "OpenWithSystem.h"

extern char** environ;

namespace korvalin::cli {
namespace {

std::string Reason(int error) { return std::generic_category().message(error); }

// What posix_spawn is told about the child, released however the start ends.
class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t* Get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

std::optional<std::string> OpenWithSystem(const std::filesystem::path& file) {
  SpawnFileActions actions;
  // Nothing to read; and what it or the program it starts prints is no data
  // of this program's standard output (JSON Lines among them).
  posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.Get(), STDERR_FILENO, STDOUT_FILENO);

  // This program blocks the stop signals in every thread, to take them in
  // its own time; the child takes them as any program does.
  SpawnAttributes attributes;
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM}) {
    sigaddset(&defaults, signal);
  }
  posix_spawnattr_setsigmask(attributes.Get(), &none);
  posix_spawnattr_setsigdefault(attributes.Get(), &defaults);
  posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // An absolute path begins with "/", so xdg-open never takes it for an option.
  std::string program = "xdg-open";
  std::string path = file.native();
  char* arguments[] = {program.data(), path.data(), nullptr};
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, program.c_str(), actions.Get(), attributes.Get(),
                                     arguments, environ);
      error != 0) {
    return "cannot start xdg-open: " + Reason(error);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return "xdg-open: " + Reason(errno);
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return std::nullopt;
  }
  if (WIFSIGNALED(status)) {
    return "xdg-open was ended by signal " + std::to_string(WTERMSIG(status));
  }
  // 3: no program for the file's type; 4: the program failed.
  return "xdg-open ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace korvalin::cli
