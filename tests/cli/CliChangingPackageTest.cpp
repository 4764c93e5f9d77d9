// SPDX-License-Identifier: MIT
// korvalin-cli --json with a package that is replaced under its name once the
// run has opened it: the run goes on with the package it opened, and what the
// manifest says of each file (type, digest) is what was written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "NativeFile.h"
#include "PackageBuilder.h"
#include "TempFolder.h"

extern char** environ;

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::FilesIn;
using testing::ReadWholeFile;
using testing::TempFolder;

// One record after a long hole: cheap on disk, and the scan takes long
// enough to cross it that the package is replaced well before the record is
// found.
void WritePackage(const fs::path& path, const std::string& data) {
  constexpr std::uintmax_t kHole = std::uintmax_t{256} << 20;
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  fs::resize_file(path, kHole);
  PackageBuilder record;
  record.Record(u"clip.gif", data);
  std::ofstream(path, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(record.Data().data()),
             static_cast<std::streamsize>(record.Size()));
}

struct Result {
  int exitCode = -1;
  std::string out;
};

// Runs korvalin-cli --json on `package` into `out`; `meddle` runs once the
// program has opened the package.
Result RunJson(const fs::path& package, const fs::path& out, const std::function<void()>& meddle) {
  const NativeFile watch(::inotify_init1(IN_CLOEXEC));
  EXPECT_TRUE(watch.IsOpen());
  EXPECT_GE(::inotify_add_watch(static_cast<int>(watch.Get()), package.c_str(), IN_OPEN), 0);

  const std::string outPath = (out.parent_path() / (out.filename().string() + ".json")).string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = KORVALIN_CLI;
  std::string json = "--json";
  std::string output = "-o";
  std::string outFolder = out.string();
  std::string packagePath = package.string();
  char* argv[] = {program.data(),   json.data(),        output.data(),
                  outFolder.data(), packagePath.data(), nullptr};
  pid_t child = 0;
  EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  // Generous: only a program that never opens the package would use it up.
  pollfd opened{static_cast<int>(watch.Get()), POLLIN, 0};
  EXPECT_EQ(::poll(&opened, 1, 30'000), 1) << "the package was never opened";
  meddle();
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile(outPath)};
}

struct ReplaceCase {
  const char* description;
  std::function<void(const fs::path& package)> writeReplacement;

  friend void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.description; }
};

class CliChangingPackageTest : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(CliChangingPackageTest, ManifestDescribesTheFilesWritten) {
  const TempFolder folder;
  const std::string gif = "GIF89a" + std::string(100, 'g');
  WritePackage(folder / "p.cil", gif);
  // Into the same folder each time, so that the manifests name the same paths.
  const Result undisturbed = RunJson(folder / "p.cil", folder / "out", [] {});
  ASSERT_EQ(undisturbed.exitCode, 0);
  fs::remove_all(folder / "out");

  GetParam().writeReplacement(folder / "other.cil");
  const Result replaced = RunJson(folder / "p.cil", folder / "out",
                                  [&] { fs::rename(folder / "other.cil", folder / "p.cil"); });

  EXPECT_EQ(FilesIn(folder / "out"), (std::map<std::string, std::string>{{"clip.gif", gif}}));
  EXPECT_EQ(replaced.exitCode, 0);
  EXPECT_EQ(replaced.out, undisturbed.out);
}

INSTANTIATE_TEST_SUITE_P(Replacements, CliChangingPackageTest,
                         ::testing::Values(ReplaceCase{"other data of the same size",
                                                       [](const fs::path& p) {
                                                         WritePackage(p, std::string(106, 'x'));
                                                       }},
                                           ReplaceCase{"an empty file", [](const fs::path& p) {
                                                         std::ofstream(p).close();
                                                       }}));

}  // namespace
}  // namespace korvalin
