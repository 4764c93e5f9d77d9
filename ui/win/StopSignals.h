// SPDX-License-Identifier: MIT
#pragma once

class TfrmMain;

// The Linux window turns stop signals into a stop of its run. A Windows
// window program gets no such signals: the end of the session reaches the
// window as messages instead, which its SessionEndWatch turns into the same
// stop. Here there is nothing to watch.
class StopSignals {
 public:
  StopSignals() = default;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  void Serve(TfrmMain&) const {}
};
