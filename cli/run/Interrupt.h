// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <memory>

namespace korvalin::cli {

// For as long as it lives, turns the requests to stop (SIGINT, SIGTERM and
// SIGHUP; Ctrl+C, Ctrl+Break and closing the console on Windows) into a flag
// that the runs read, so that a run can remove its unfinished file before
// the program exits. One version per system. Make it before any other
// thread starts: those inherit the blocked signals.
class InterruptWatch {
 public:
  InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  ~InterruptWatch();

  const std::atomic<bool>& Requested() const { return requested_; }
  // 128 plus the signal's number: 130 for SIGINT, 143 for SIGTERM, 129 for
  // SIGHUP.
  int ExitStatus() const { return 128 + signal_.load(); }
  // "SIGINT", "SIGTERM" or "SIGHUP".
  const char* SignalName() const;

 private:
  struct Watcher;  // the system's side

  std::atomic<bool> requested_{false};
  std::atomic<int> signal_{0};
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace korvalin::cli
