// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <memory>

namespace korvalin {

// For as long as it lives, turns the requests to stop (SIGINT, SIGTERM and
// SIGHUP; Ctrl+C, Ctrl+Break and closing the console on Windows) into a flag
// that the runs read, so that a run can remove its unfinished file before
// the program ends. A signal that was ignored when the program started (as
// under nohup) stays ignored. A second request while the first is being
// served changes nothing, so the program is never ended in the middle of a
// file. One version per system.
//
// Make it before any other thread starts: on POSIX systems the signals are
// blocked in the thread that makes it, and the threads started later inherit
// that, so that only the watch takes them. They stay blocked in that thread
// after the watch ends: a signal that comes then waits, harmless, for the
// program to end. A child made with fork() starts with them unblocked.
//
// Throws std::system_error when the system gives it no thread or pipe; the
// signals then keep their usual effect.
class StopSignalWatch {
 public:
  StopSignalWatch();
  StopSignalWatch(const StopSignalWatch&) = delete;
  StopSignalWatch& operator=(const StopSignalWatch&) = delete;
  ~StopSignalWatch();

  // Set by the first request; what a run is told to watch.
  const std::atomic<bool>& Requested() const { return requested_; }
  // The number of the signal that asked first: SIGINT (2), SIGTERM (15) or
  // SIGHUP (1); 0 before any request.
  int Signal() const { return signal_.load(); }
  // 128 plus the signal's number, as a shell reports a program it ended: 130
  // for SIGINT, 143 for SIGTERM, 129 for SIGHUP.
  int ExitStatus() const { return 128 + Signal(); }
  // "SIGINT", "SIGTERM" or "SIGHUP".
  const char* SignalName() const;

  // A descriptor that becomes readable at each request, for an event loop
  // to wake on; read it empty there (it does not block). -1 where there is
  // none (on Windows, whose window programs get no such requests).
  int WakeDescriptor() const;

 private:
  struct Watcher;  // the system's side

  std::atomic<bool> requested_{false};
  std::atomic<int> signal_{0};
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace korvalin
