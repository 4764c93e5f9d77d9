// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "RunProgram.h"
#include "TempFolder.h"

// Passed to posix_spawn so that the program gets this process's environment unchanged.
extern char** environ;

namespace korvalin::testing {

ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder) {
  // The program's output goes to files in a folder of its own rather than to pipes, so it can
  // write any amount without this process reading while it waits. The folder goes when the
  // function returns.
  const TempFolder capture;
  const std::string outPath = (capture / "out").string();
  const std::string errPath = (capture / "err").string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is the null device, so a program that reads gets end of file at once instead of
  // waiting.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // This changes the directory of the child only; this process keeps its own.
  posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // argv points into words, which must outlive the spawn call.
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn, unlike posix_spawnp, does no PATH search, so program has to be a path to the
  // file.
  const int spawned = posix_spawn(&pid, words[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start " + words[0]);
  }
  int status = 0;
  // Waits again whenever a signal interrupts waitpid.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ProgramResult result;
  // A program ended by a signal reports 128 plus the signal's number, as shells do: SIGKILL, 9,
  // gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadWholeFile(outPath);
  result.err = ReadWholeFile(errPath);
  return result;
}

}  // namespace korvalin::testing
