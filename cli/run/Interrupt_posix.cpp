// SPDX-License-Identifier: MIT
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

#include "Interrupt.h"

namespace korvalin::cli {
namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  return signals;
}

}  // namespace

// The signals are blocked in every thread and taken by one thread that
// waits for them, so no handler and no global flag is needed: the flag
// belongs to the watch.
struct InterruptWatch::Watcher {
  std::atomic<bool> closing{false};
  std::thread thread;
};

InterruptWatch::InterruptWatch() : watcher_(std::make_unique<Watcher>()) {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const auto watch = [this, signals] {
    for (;;) {
      int signal = 0;
      if (sigwait(&signals, &signal) != 0 || watcher_->closing) {
        return;
      }
      if (requested_) {
        // Asked again: the run is already stopping, and exiting now would
        // leave the file it is writing half done.
        continue;
      }
      signal_ = signal;
      requested_ = true;
    }
  };
  try {
    watcher_->thread = std::thread(watch);
  } catch (...) {
    // No thread to be had: the signals act as they did, and the caller
    // says why the program cannot run.
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    throw;
  }
}

InterruptWatch::~InterruptWatch() {
  watcher_->closing = true;
  pthread_kill(watcher_->thread.native_handle(), SIGHUP);
  watcher_->thread.join();
}

const char* InterruptWatch::SignalName() const {
  switch (signal_.load()) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGINT";
  }
}

}  // namespace korvalin::cli
