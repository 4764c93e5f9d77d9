// SPDX-License-Identifier: MIT
#pragma once

class TfrmMain;

// The Linux window turns stop signals into a stop of its run; a Windows
// window program gets no such signals (it has no console for Ctrl+C or
// Ctrl+Break to come from), so here there is nothing to watch.
class StopSignals {
 public:
  StopSignals() = default;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  void Serve(TfrmMain&) const {}
};
