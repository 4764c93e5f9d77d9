// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "RunError.h"

namespace korvalin::cli {

// The package read from standard input, as a file the engine can open and
// read at any offset. A pipe or terminal is copied into a temporary file
// that has no name in any folder (Linux) or removes itself when closed
// (Windows); a regular file is read where it is. One version per system.
class StandardInputPackage {
 public:
  // Throws SpoolError when standard input cannot be read or copied, and
  // RunInterrupted when `stop` (which may be null) is set while waiting for it.
  explicit StandardInputPackage(const std::atomic<bool>* stop);
  StandardInputPackage(const StandardInputPackage&) = delete;
  StandardInputPackage& operator=(const StandardInputPackage&) = delete;
  ~StandardInputPackage();

  // A path that opens the package for as long as this object lives.
  const std::filesystem::path& Path() const { return path_; }

 private:
  struct Spool;
  std::unique_ptr<Spool> spool_;
  std::filesystem::path path_;
};

class SpoolError : public RunError {
 public:
  using RunError::RunError;
};

}  // namespace korvalin::cli
