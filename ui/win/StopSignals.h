// SPDX-License-Identifier: MIT
#pragma once

// The Linux window turns stop signals into a stop of its run; a Windows
// window program gets no such signals, so here there is nothing to watch.
class StopSignals {
 public:
  StopSignals() = default;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};
