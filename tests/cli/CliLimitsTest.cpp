// SPDX-License-Identifier: MIT
// korvalin-cli under the limits a user or a system sets on a process, end to
// end: a limit ends the run with a message, or the run fits itself under it;
// it never kills the program or leaves a mixture of files behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "PackageBuilder.h"
#include "TempFolder.h"

extern char** environ;

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::EntriesIn;
using testing::FilesIn;
using testing::TempFolder;

struct LimitedRun {
  int exitCode = -1;  // -1 when ended by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

// Runs `argv` (a program and its arguments) with `limit` set on `resource`,
// standard output and error going to files in `folder`.
LimitedRun RunLimited(std::vector<std::string> argv, int resource, rlim_t limit,
                      const fs::path& folder) {
  const std::string outPath = (folder / "stdout").string();
  const std::string errPath = (folder / "stderr").string();
  std::vector<char*> pointers;
  for (std::string& argument : argv) {
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const rlimit wanted{limit, limit};
    if (out == -1 || err == -1 || ::dup2(out, STDOUT_FILENO) == -1 ||
        ::dup2(err, STDERR_FILENO) == -1 ||
        (resource >= 0 && ::setrlimit(resource, &wanted) != 0)) {
      std::_Exit(125);
    }
    ::execve(pointers[0], pointers.data(), environ);
    std::_Exit(126);
  }
  LimitedRun run;
  int status = 0;
  if (child == -1 || ::waitpid(child, &status, 0) != child) {
    return run;
  }
  if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  run.out = testing::ReadWholeFile(outPath);
  run.err = testing::ReadWholeFile(errPath);
  return run;
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Packages in `folder`, and files already in its "out" folder.
using Fixture = std::function<std::vector<std::string>(const fs::path& folder)>;
// What the output folder holds afterwards.
using OutputCheck = std::function<void(const fs::path& out)>;

struct LimitCase {
  const char* description;
  int resource;
  rlim_t limit;
  std::vector<std::string> options;
  Fixture fixture;
  int exitCode;
  std::string errorPart;  // in standard error; empty when it must be empty
  OutputCheck check;

  friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.description; }
};

class CliLimitsTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CliLimitsTest, EndsWithAMessageOrFitsUnderTheLimit) {
  const LimitCase& c = GetParam();
  const TempFolder folder;
  fs::create_directory(folder / "out");
  std::vector<std::string> argv{KORVALIN_CLI, "-q", "-o", (folder / "out").string()};
  argv.insert(argv.end(), c.options.begin(), c.options.end());
  for (const std::string& package : c.fixture(folder.Path())) {
    argv.push_back((folder / package).string());
  }

  const LimitedRun run = RunLimited(argv, c.resource, c.limit, folder.Path());

  ASSERT_EQ(run.signal, 0) << "killed by signal " << run.signal;
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  if (c.errorPart.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(c.errorPart), std::string::npos) << run.err;
  }
  for (const std::string& entry : EntriesIn(folder / "out")) {
    EXPECT_FALSE(entry.ends_with(".tmp")) << entry << " left behind";
  }
  c.check(folder / "out");
}

// A record larger than the file size limit, before a small one.
std::vector<std::string> LargeThenSmall(const fs::path& folder) {
  PackageBuilder()
      .Record(u"big.bin", std::string(3 * kMiB, 'x'))
      .Record(u"after.txt", "later")
      .WriteTo(folder / "p.cil");
  return {"p.cil"};
}

// `count` small records named PREFIX0 ... in PREFIX.cil.
std::string ManyRecords(const fs::path& folder, const std::string& prefix, int count) {
  PackageBuilder package;
  for (int i = 0; i < count; ++i) {
    package.Record(AsciiUnits(prefix + std::to_string(i) + ".txt"), std::to_string(i));
  }
  package.WriteTo(folder / (prefix + ".cil"));
  return prefix + ".cil";
}

// Every record of ManyRecords(…, prefix, count), whole.
void ExpectManyRecords(const std::map<std::string, std::string>& files, const std::string& prefix,
                       int count) {
  for (int i = 0; i < count; ++i) {
    const auto file = files.find(prefix + std::to_string(i) + ".txt");
    ASSERT_NE(file, files.end()) << prefix << i;
    EXPECT_EQ(file->second, std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CliLimitsTest,
    ::testing::Values(
        // The file size limit fails the write rather than killing the
        // program: the temporary file goes, the user's file stays.
        LimitCase{
            "file size limit, replacing a file",
            RLIMIT_FSIZE,
            kMiB,
            {},
            [](const fs::path& folder) {
              std::ofstream(folder / "out" / "big.bin") << "old";
              return LargeThenSmall(folder);
            },
            1,
            "p.cil: Stream write error: File too large",
            [](const fs::path& out) {
              EXPECT_EQ(FilesIn(out), (std::map<std::string, std::string>{{"big.bin", "old"}}));
            }},
        // Under a free name, the file stays as far as it got, as after any
        // write error, and the run ends there.
        LimitCase{"file size limit, free name",
                  RLIMIT_FSIZE,
                  kMiB,
                  {},
                  LargeThenSmall,
                  1,
                  "p.cil: Stream write error: File too large",
                  [](const fs::path& out) {
                    EXPECT_EQ(
                        FilesIn(out),
                        (std::map<std::string, std::string>{{"big.bin", std::string(kMiB, 'x')}}));
                  }},
        // Files waiting for their data are open ones: never more than the
        // limit on open files allows.
        LimitCase{
            "32 open files",
            RLIMIT_NOFILE,
            32,
            {"-j", "1"},
            [](const fs::path& folder) { return std::vector{ManyRecords(folder, "a", 2000)}; },
            0,
            "",
            [](const fs::path& out) { ExpectManyRecords(FilesIn(out), "a", 2000); }},
        LimitCase{
            "32 open files, two packages at once",
            RLIMIT_NOFILE,
            32,
            {"-j", "2"},
            [](const fs::path& folder) {
              return std::vector{ManyRecords(folder, "a", 2000), ManyRecords(folder, "b", 2000)};
            },
            0,
            "",
            [](const fs::path& out) {
              const auto files = FilesIn(out);
              ExpectManyRecords(files, "a", 2000);
              ExpectManyRecords(files, "b", 2000);
            }},
        // Enough for the second thread, with fewer files waiting for it.
        LimitCase{
            "100 open files, two packages at once",
            RLIMIT_NOFILE,
            100,
            {"-j", "2"},
            [](const fs::path& folder) {
              return std::vector{ManyRecords(folder, "a", 2000), ManyRecords(folder, "b", 2000)};
            },
            0,
            "",
            [](const fs::path& out) {
              const auto files = FilesIn(out);
              ExpectManyRecords(files, "a", 2000);
              ExpectManyRecords(files, "b", 2000);
            }}));

// The user whose rights a folder's mode limits: root reads any folder, so a
// run as root goes through setpriv as nobody.
std::vector<std::string> AsUnprivilegedUser() {
  if (::geteuid() != 0) {
    return {};
  }
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || !fs::exists("/usr/bin/setpriv")) {
    return {"none"};
  }
  return {"/usr/bin/setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
          "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"};
}

// -r goes past a folder it cannot read: it names that folder, lists the
// packages of the others, and fails at the end.
TEST(CliSearchTest, UnreadableFolderIsNamedAndTheRestSearched) {
  std::vector<std::string> argv = AsUnprivilegedUser();
  if (argv == std::vector<std::string>{"none"}) {
    GTEST_SKIP() << "running as root without setpriv: every folder is readable";
  }
  const TempFolder folder;
  const fs::path top = folder / "top";
  for (const char* sub : {"a", "locked", "z"}) {
    fs::create_directories(top / sub);
  }
  PackageBuilder().Record(u"one.txt", "1").WriteTo(top / "a" / "one.cil");
  PackageBuilder().Record(u"hidden.txt", "2").WriteTo(top / "locked" / "hidden.cil");
  PackageBuilder().Record(u"two.txt", "3").WriteTo(top / "z" / "two.cil");
  fs::permissions(folder.Path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(top / "locked", fs::perms::owner_all);
  if (::geteuid() != 0) {
    fs::permissions(top / "locked", fs::perms::none);
  }

  const fs::path results = folder / "results";
  fs::create_directory(results);
  if (!argv.empty()) {
    std::vector<std::string> probe = argv;
    probe.insert(probe.end(), {"/usr/bin/test", "-r", (top / "a").string()});
    if (RunLimited(probe, -1, 0, results).exitCode != 0) {
      GTEST_SKIP() << "nobody cannot reach " << top << " (TMPDIR in a private folder?)";
    }
  }
  argv.insert(argv.end(), {KORVALIN_CLI, "-l", "-r", top.string()});
  const LimitedRun run = RunLimited(argv, -1, 0, results);
  fs::permissions(top / "locked", fs::perms::owner_all);

  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err, "korvalin-cli: " + (top / "locked").string() +
                         ": cannot search the folder: Permission denied\n");
  EXPECT_NE(run.out.find("one.txt"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("two.txt"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("hidden.txt"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace korvalin
