// SPDX-License-Identifier: MIT
// korvalin-cli stopped by a signal in the middle of a large record, end to
// end: the unfinished file goes, the finished one stays, the exit status
// names the signal; a signal ignored from the start stops nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include "IgnoredSignal_posix.h"
#include "PackageBuilder.h"
#include "TempFolder.h"

extern char** environ;

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::FilesIn;
using testing::IgnoredSignal;
using testing::TempFolder;

struct InterruptCase {
  int signal;
  int exitStatus;
  const char* name;
  bool replacing;   // whether an old file of the large record's name is there
  bool askedTwice;  // a second signal follows at once, as from an impatient user
  // The signal was ignored when the program started, as under nohup: the
  // run goes on to the end as if it never came.
  bool ignoredAtStart = false;

  friend void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name << (c.replacing ? ", replacing" : "") << (c.askedTwice ? ", twice" : "")
        << (c.ignoredAtStart ? ", ignored from the start" : "");
  }
};

// A package whose second record is 1 GiB of holes: cheap on disk, long
// enough to copy that a signal lands in the middle of it.
void WriteLargePackage(const fs::path& path) {
  constexpr std::uint32_t kLarge = std::uint32_t{1} << 30;
  PackageBuilder().Record(u"done.txt", "hello").RecordHeader(kLarge).WriteTo(path);
  fs::resize_file(path, fs::file_size(path) + kLarge);
  PackageBuilder name;
  name.Name(u"large.bin");
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(name.Data().data()),
             static_cast<std::streamsize>(name.Size()));
}

// Starts korvalin-cli with `arguments`, its standard error going to the
// file `errors`; returns its process id, or 0 when it could not start.
pid_t StartCli(std::vector<std::string> arguments, const fs::path& errors) {
  std::string program = KORVALIN_CLI;
  std::vector<char*> argv{program.data()};
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : 0;
}

// Whether the run `child` has started writing the large record: it has a
// file in `out` open, under the record's name, a temporary one or none.
bool WritingLargeRecord(pid_t child, const fs::path& out) {
  const std::string inOut = out.string() + "/";
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(inOut) && target != inOut + "done.txt") {
      return true;
    }
  }
  return false;
}

class CliInterruptTest : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(CliInterruptTest, RemovesTheUnfinishedFileAndExitsWithTheSignal) {
  const InterruptCase& c = GetParam();
  const TempFolder folder;
  WriteLargePackage(folder / "p.cil");
  fs::create_directory(folder / "out");
  if (c.replacing) {
    std::ofstream(folder / "out" / "large.bin") << "old";
  }

  pid_t child = 0;
  {
    std::optional<IgnoredSignal> ignored;
    if (c.ignoredAtStart) {
      ignored.emplace(c.signal);
    }
    child = StartCli({"-q", "-o", (folder / "out").string(), (folder / "p.cil").string()},
                     folder / "err");
  }
  ASSERT_GT(child, 0);

  // Generous: only a hang would use it up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!WritingLargeRecord(child, folder / "out") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(::kill(child, c.signal), 0);
  if (c.askedTwice) {
    ASSERT_EQ(::kill(child, SIGTERM), 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  if (c.signal == SIGKILL) {
    // Nothing of the program runs after it: what stays is what the system
    // kept of its files.
    ASSERT_TRUE(WIFSIGNALED(status));
  } else {
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
    if (c.ignoredAtStart) {
      EXPECT_EQ(testing::ReadWholeFile(folder / "err"), "");
      EXPECT_EQ(testing::ReadWholeFile(folder / "out" / "done.txt"), "hello");
      EXPECT_EQ(fs::file_size(folder / "out" / "large.bin"), std::uintmax_t{1} << 30);
      EXPECT_EQ(std::distance(fs::directory_iterator(folder / "out"), fs::directory_iterator()), 2);
      return;
    }
    EXPECT_EQ(testing::ReadWholeFile(folder / "err"),
              std::string("korvalin-cli: interrupted by ") + c.name + "\n");
  }
  // No temporary file among them.
  std::map<std::string, std::string> expected{{"done.txt", "hello"}};
  if (c.replacing) {
    expected["large.bin"] = "old";
  }
  EXPECT_EQ(FilesIn(folder / "out"), expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterruptTest,
                         ::testing::Values(InterruptCase{SIGINT, 130, "SIGINT", false, false},
                                           InterruptCase{SIGTERM, 143, "SIGTERM", true, false},
                                           InterruptCase{SIGHUP, 129, "SIGHUP", false, false},
                                           InterruptCase{SIGINT, 130, "SIGINT", true, true},
                                           InterruptCase{SIGHUP, 129, "SIGHUP", false, true},
                                           InterruptCase{SIGKILL, 0, "SIGKILL", true, false},
                                           InterruptCase{SIGHUP, 0, "SIGHUP", false, false, true},
                                           InterruptCase{SIGINT, 0, "SIGINT", false, false, true},
                                           InterruptCase{SIGTERM, 0, "SIGTERM", false, false,
                                                         true}));

// A package read from a pipe whose writer is slow: the signal ends the wait
// for it, and nothing is written.
TEST(CliInterruptWhileReadingTest, StopsWaitingForStandardInput) {
  const TempFolder folder;
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  const std::string errPath = (folder / "err").string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string program = KORVALIN_CLI;
  std::string output = "-o";
  std::string outFolder = (folder / "out").string();
  std::string standardInput = "-";
  char* argv[] = {program.data(), output.data(), outFolder.data(), standardInput.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[0]);
  const char start[] = "S\0P\0L\0";
  ASSERT_EQ(::write(pipeEnds[1], start, sizeof start - 1), static_cast<ssize_t>(sizeof start - 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  ASSERT_EQ(::kill(child, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);  // the write end stays open all along
  ::close(pipeEnds[1]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(testing::ReadWholeFile(folder / "err"), "korvalin-cli: interrupted by SIGINT\n");
  EXPECT_FALSE(fs::exists(folder / "out"));
}

// A plain WMF of a million short lines: a few seconds to convert.
std::string ManyLinesWmf() {
  std::string bytes;
  const auto put16 = [&bytes](unsigned value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  };
  const auto put32 = [&put16](unsigned value) {
    put16(value & 0xFFFF);
    put16(value >> 16);
  };
  constexpr unsigned kLines = 1'000'000;
  const unsigned words = 9 + 5 + kLines * 5 + 3;
  put16(1), put16(9), put16(0x0300), put32(words), put16(0), put32(5), put16(0);
  put32(5), put16(0x020C), put16(1000), put16(1000);  // the window's extent
  for (unsigned i = 0; i < kLines; ++i) {
    put32(5), put16(0x0213), put16(i % 1000), put16((i * 7) % 1000);  // a line to
  }
  put32(3), put16(0);
  return bytes;
}

// Stopped while it converts a drawing, the run leaves the SVG that was
// there before as it was, and ends as stopped.
TEST(CliInterruptWhileConvertingTest, LeavesTheOldSvgAndExitsWithTheSignal) {
  const TempFolder folder;
  const std::string wmf = ManyLinesWmf();
  PackageBuilder().Record(u"lines.wmf", wmf).WriteTo(folder / "p.cil");
  fs::create_directory(folder / "out");
  std::ofstream(folder / "out" / "lines.svg") << "old";

  const pid_t child = StartCli(
      {"-q", "--convert", "svg", "-o", (folder / "out").string(), (folder / "p.cil").string()},
      folder / "err");
  ASSERT_GT(child, 0);

  // The drawing's own file is whole once the conversion begins.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::error_code error;
  while (fs::file_size(folder / "out" / "lines.wmf", error) != wmf.size() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(::kill(child, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 143);
  EXPECT_EQ(testing::ReadWholeFile(folder / "err"), "korvalin-cli: interrupted by SIGTERM\n");
  EXPECT_EQ(testing::ReadWholeFile(folder / "out" / "lines.svg"), "old");
  EXPECT_EQ(testing::ReadWholeFile(folder / "out" / "lines.wmf"), wmf);
}

// Makes every later attempt of this process, and of what it runs, to start
// a thread (or any other task) fail with EAGAIN, as when a container's
// limit on tasks is reached.
bool RefuseNewTasks() {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone3, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EAGAIN & SECCOMP_RET_DATA)),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// With no thread to be had, the program still ends by itself, with the
// files written or with a message, never by a signal.
TEST(CliWithoutThreadsTest, EndsWithoutCrashing) {
  const TempFolder folder;
  PackageBuilder().Record(u"done.txt", "hello").WriteTo(folder / "p.cil");
  const std::string errPath = (folder / "err").string();
  std::string program = KORVALIN_CLI;
  std::string output = "-o";
  std::string outFolder = (folder / "out").string();
  std::string package = (folder / "p.cil").string();
  char* argv[] = {program.data(), output.data(), outFolder.data(), package.data(), nullptr};
  // Under AddressSanitizer, the leak check at exit starts a thread of its
  // own, which the filter refuses too: it is left out of this run.
  const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::string withoutLeakCheck =
      std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") + ":detect_leaks=0";

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::setenv("ASAN_OPTIONS", withoutLeakCheck.c_str(), 1);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err == -1 || ::dup2(err, STDERR_FILENO) == -1 || !RefuseNewTasks()) {
      std::_Exit(125);
    }
    ::execve(program.c_str(), argv, environ);
    std::_Exit(126);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  const std::string err = testing::ReadWholeFile(folder / "err");
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << ": " << err;
  ASSERT_LT(WEXITSTATUS(status), 125) << "could not set up the test";
  if (WEXITSTATUS(status) == 0) {
    EXPECT_EQ(FilesIn(folder / "out"), (std::map<std::string, std::string>{{"done.txt", "hello"}}));
  } else {
    EXPECT_EQ(err.rfind("korvalin-cli: ", 0), 0u) << err;
  }
}

}  // namespace
}  // namespace korvalin
