// SPDX-License-Identifier: MIT
#pragma once

#include <QSocketNotifier>
#include <memory>
#include <optional>

#include "StopSignalWatch.h"

class TfrmMain;

// Turns SIGTERM, SIGHUP and SIGINT (a shutdown, the session ending, Ctrl+C
// in the terminal the window was started from) into a stop, for as long as
// it lives: a run under way removes the file it is writing and the window
// closes, and without a run the program ends at once. A signal ignored when
// the program started (nohup) stays ignored. Make one before the
// application, whose threads then leave these signals to it, and give it
// the window once there is one.
class StopSignals {
 public:
  StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals();

  // From now on a stop signal stops `window`'s run and ends the
  // application's event loop.
  void Serve(TfrmMain& window);

 private:
  std::optional<korvalin::StopSignalWatch> watch_;  // none: the signals keep their usual effect
  std::unique_ptr<QSocketNotifier> notifier_;
};
