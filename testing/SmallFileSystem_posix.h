// SPDX-License-Identifier: MIT
// For the Linux tests only: a file system that fills up soon.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace korvalin::testing {

// A small tmpfs mounted on a folder of its own for as long as it lives.
// Mounting needs the right to (root, or a namespace of one's own); tests
// skip where Mounted() is false.
class SmallFileSystem {
 public:
  SmallFileSystem(const std::string& size, bool readOnly) {
    const std::string options = "size=" + size;
    const unsigned long flags = readOnly ? MS_RDONLY : 0;
    if (::mount("korvalin-test", folder_.Path().c_str(), "tmpfs", flags, options.c_str()) != 0) {
      error_ = std::strerror(errno);
    }
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  ~SmallFileSystem() {
    if (error_.empty()) {
      ::umount2(folder_.Path().c_str(), MNT_DETACH);
    }
  }

  bool Mounted() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::filesystem::path& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  std::string error_;
};

}  // namespace korvalin::testing
