// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <string>

#include "PngOutput.h"

namespace korvalin::thumbnailer {
namespace {

// The system's text for an errno value, for the one line of reason.
std::string SystemReason(int error) { return std::strerror(error); }

// For as long as it lives, a request to stop (SIGINT, SIGTERM, SIGHUP)
// waits, so that the new file is either in place or removed when it ends
// the program.
class StopRequestsHeld {
 public:
  // Blocks the three signals and keeps the old mask; restoring it in the destructor delivers any
  // signal held meanwhile.
  StopRequestsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  StopRequestsHeld(const StopRequestsHeld&) = delete;
  StopRequestsHeld& operator=(const StopRequestsHeld&) = delete;
  ~StopRequestsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_{};
};

// A new file, made by mkstemp (so never through a link), removed again
// unless Keep() was called.
class NewFile {
 public:
  // The pattern ends in XXXXXX, which mkostemp replaces in path_ itself, so path_ then names the
  // new file; close-on-exec keeps it from child processes.
  explicit NewFile(std::string pattern) : path_(std::move(pattern)) {
    descriptor_ = mkostemp(path_.data(), O_CLOEXEC);
    if (descriptor_ < 0) {
      throw OutputError("cannot create a file in the output's folder: " + SystemReason(errno));
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  // Closes the descriptor if Write did not, and removes the file unless Keep was called, which
  // happens only after the rename.
  ~NewFile() {
    if (descriptor_ >= 0) {
      close(descriptor_);
    }
    if (!kept_) {
      unlink(path_.c_str());
    }
  }

  const std::string& Path() const { return path_; }

  // Loops over partial writes and retries on EINTR; the close happens here and is checked, as a
  // write error may first be reported there.
  void Write(const QByteArray& bytes) {
    const char* at = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
      const ssize_t written = write(descriptor_, at, left);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        throw OutputError("cannot write the thumbnail: " + SystemReason(errno));
      }
      at += written;
      left -= static_cast<std::size_t>(written);
    }
    const int closing = close(descriptor_);
    descriptor_ = -1;
    if (closing != 0) {
      throw OutputError("cannot write the thumbnail: " + SystemReason(errno));
    }
  }

  void Keep() { kept_ = true; }

 private:
  std::string path_;
  int descriptor_ = -1;
  bool kept_ = false;
};

// The PNG is encoded in memory first, so an encoding failure leaves nothing on disk.
QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    throw OutputError("cannot encode the thumbnail as PNG");
  }
  return bytes;
}

}  // namespace

void WritePng(const QImage& image, const std::filesystem::path& output) {
  const QByteArray png = PngBytes(image);
  const std::filesystem::path name = output.filename();
  // An output such as "dir/" has an empty file name, and "." or ".." names a folder.
  if (name.empty() || name == "." || name == "..") {
    throw OutputError("the output names no file");
  }
  // A bare file name lives in the current folder.
  const std::filesystem::path folder = output.parent_path().empty() ? "." : output.parent_path();
  // Made before the file, so it is destroyed after it: the new file is removed while stop requests
  // still wait.
  const StopRequestsHeld held;
  // The new file is in the output's folder so that the rename stays within one file system and
  // swaps the whole file in at once.
  NewFile file((folder / ".korvalin-thumbnail-XXXXXX").native());
  file.Write(png);
  // rename replaces a link at `output` with the new file rather than writing to what it points at.
  if (rename(file.Path().c_str(), output.c_str()) != 0) {
    throw OutputError("cannot put the thumbnail in place: " + SystemReason(errno));
  }
  // Only now is the file's name the output's, so it must not be removed.
  file.Keep();
}

}  // namespace korvalin::thumbnailer
