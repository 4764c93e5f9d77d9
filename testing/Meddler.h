// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <utility>

#include "RecordingProgress.h"

namespace korvalin::testing {

// Progress that calls `meddle` once, after the run's first written file:
// the moment to change a package or a folder under a running extraction.
class Meddler : public RecordingProgress {
 public:
  explicit Meddler(std::function<void()> meddle) : meddle_(std::move(meddle)) {}
  void PumpEvents() override {
    RecordingProgress::PumpEvents();
    if (meddle_) {
      std::exchange(meddle_, nullptr)();
    }
  }

 private:
  std::function<void()> meddle_;
};

// Whether this process still has `path` open (Linux: read from /proc).
inline bool IsOpenHere(const std::filesystem::path& path) {
  const auto target = std::filesystem::canonical(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == target) {
      return true;
    }
  }
  return false;
}

}  // namespace korvalin::testing
