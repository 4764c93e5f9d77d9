// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "RunInterrupted.h"
#include "SpoolRoom.h"
#include "StandardInputPackage.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw SpoolError(what + ": " + std::strerror(errno));
}

int OpenUnnamedFile(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd != -1 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    return fd;
  }
  // A file system without unnamed files: make one and remove its name.
  std::string name = (folder / "korvalin-cli-stdin-XXXXXX").string();
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named != -1) {
    ::unlink(name.c_str());
  }
  return named;
}

// How often a wait for input looks whether the user asked to stop.
constexpr int kStopCheckMilliseconds = 100;

// Throws SpoolError when `more` bytes would not leave the file system of
// `to` its room.
void CheckRoom(int to, std::size_t more, const std::filesystem::path& folder) {
  struct statvfs space {};
  if (::fstatvfs(to, &space) != 0) {
    return;  // the write itself says whether it fits
  }
  const std::uint64_t available = std::uint64_t{space.f_bavail} * space.f_frsize;
  const std::uint64_t size = std::uint64_t{space.f_blocks} * space.f_frsize;
  if (!SpoolHasRoom(available, size, more)) {
    throw SpoolError(SpoolFullMessage(Utf8FromPath(folder), size));
  }
}

void CopyAll(int from, int to, const std::filesystem::path& folder, const std::atomic<bool>* stop) {
  std::vector<char> buffer(std::size_t{1} << 20);
  for (;;) {
    // The stop signals are blocked in this thread, so a read waiting for a
    // slow writer would not see them: wait in short steps instead.
    pollfd ready{from, POLLIN, 0};
    while (::poll(&ready, 1, kStopCheckMilliseconds) == 0) {
      if (stop != nullptr && stop->load()) {
        throw RunInterrupted();
      }
    }
    if (stop != nullptr && stop->load()) {
      throw RunInterrupted();
    }
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0) {
      return;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read standard input");
    }
    CheckRoom(to, static_cast<std::size_t>(got), folder);
    for (ssize_t put = 0; put < got;) {
      const ssize_t now = ::write(to, buffer.data() + put, static_cast<std::size_t>(got - put));
      if (now < 0) {
        if (errno == EINTR) continue;
        Fail("cannot copy standard input to a temporary file");
      }
      put += now;
    }
  }
}

}  // namespace

struct StandardInputPackage::Spool {
  int fd = -1;
  ~Spool() {
    if (fd != -1) ::close(fd);
  }
};

StandardInputPackage::StandardInputPackage(const std::atomic<bool>* stop)
    : spool_(std::make_unique<Spool>()) {
  struct stat facts {};
  if (::fstat(STDIN_FILENO, &facts) == 0 && S_ISREG(facts.st_mode)) {
    // Opened anew, the file is read from its start at any offset.
    path_ = "/proc/self/fd/" + std::to_string(STDIN_FILENO);
    return;
  }
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) {
    folder = "/tmp";
  }
  spool_->fd = OpenUnnamedFile(folder);
  if (spool_->fd == -1) {
    Fail("cannot make a temporary file for standard input");
  }
  CopyAll(STDIN_FILENO, spool_->fd, folder, stop);
  path_ = "/proc/self/fd/" + std::to_string(spool_->fd);
}

StandardInputPackage::~StandardInputPackage() = default;

}  // namespace korvalin::cli
