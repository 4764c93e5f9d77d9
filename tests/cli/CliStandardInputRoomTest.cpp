// SPDX-License-Identifier: MIT
// A package from a pipe is copied to a temporary file first. A stream larger
// than the temporary folder's file system ends in an error that says so,
// with room still left there, rather than filling it; a stream that fits
// still extracts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "PackageBuilder.h"
#include "SmallFileSystem_posix.h"
#include "TempFolder.h"

extern char** environ;

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::SmallFileSystem;
using testing::TempFolder;

struct PipedRun {
  int exitCode = -1;
  std::string err;
};

// Runs `korvalin-cli -o OUT -` with TMPDIR set to `temporary`, writing
// `input` into its standard input through a pipe.
PipedRun RunFromPipe(const fs::path& temporary, const fs::path& out, const std::string& input,
                     const fs::path& errFile) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("TMPDIR=", 0) != 0) {
      environment.emplace_back(*entry);
    }
  }
  environment.push_back("TMPDIR=" + temporary.string());
  std::vector<char*> envp;
  for (std::string& entry : environment) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  int pipeEnds[2];
  EXPECT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = KORVALIN_CLI;
  std::string output = "-o";
  std::string outFolder = out.string();
  std::string standardInput = "-";
  char* argv[] = {program.data(), output.data(), outFolder.data(), standardInput.data(), nullptr};
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[0]);

  // The program may stop reading before the end: the writes then fail
  // (SIGPIPE is ignored in the tests' process for this).
  std::thread writer([&] {
    for (std::size_t put = 0; put < input.size();) {
      const ssize_t now = ::write(pipeEnds[1], input.data() + put, input.size() - put);
      if (now <= 0) {
        break;
      }
      put += static_cast<std::size_t>(now);
    }
    ::close(pipeEnds[1]);
  });
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  writer.join();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::ReadWholeFile(errFile)};
}

struct RoomCase {
  const char* description;
  std::string input;
  int exitCode;
  std::string errorPart;  // what standard error holds
  bool extracted;

  friend void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.description; }
};

class CliStandardInputRoomTest : public ::testing::TestWithParam<RoomCase> {};

TEST_P(CliStandardInputRoomTest, StreamLargerThanTheTemporaryFolderEndsInAnError) {
  ::signal(SIGPIPE, SIG_IGN);
  const SmallFileSystem temporary("4m", false);
  if (!temporary.Mounted()) {
    GTEST_SKIP() << "cannot mount a small file system: " << temporary.Error();
  }
  const TempFolder folder;
  const PipedRun run =
      RunFromPipe(temporary.Path(), folder / "out", GetParam().input, folder / "err");
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  EXPECT_NE(run.err.find(GetParam().errorPart), std::string::npos) << run.err;
  EXPECT_EQ(fs::exists(folder / "out" / "clip.txt"), GetParam().extracted);
  EXPECT_TRUE(fs::is_empty(temporary.Path())) << "the copy has a name";
}

std::string SmallPackage() {
  const auto bytes = PackageBuilder().Record(u"clip.txt", "hello").Data();
  return {bytes.begin(), bytes.end()};
}

INSTANTIATE_TEST_SUITE_P(
    Streams, CliStandardInputRoomTest,
    ::testing::Values(
        RoomCase{"five times the file system", std::string(std::size_t{20} << 20, 'x'), 1,
                 "korvalin-cli: -: cannot copy standard input to a temporary file: it would leave "
                 "less than 204 KiB free in ",
                 false},
        RoomCase{"a package that fits after 3 MiB of other bytes",
                 std::string(std::size_t{3} << 20, 'x') + SmallPackage(), 0, "", true}));

}  // namespace
}  // namespace korvalin
