// SPDX-License-Identifier: MIT
#pragma once

#include <QSocketNotifier>
#include <atomic>
#include <memory>

// Turns SIGTERM, SIGHUP and SIGINT (a shutdown, the session ending, Ctrl+C
// in the terminal the window was started from) into a stop, for as long as
// it lives: a run under way removes the file it is writing and the window
// closes, and without a run the program ends at once. Make one, after the
// application.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // Set by the first of those signals; what a run is told to watch.
  static const std::atomic<bool>& Requested();

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};
