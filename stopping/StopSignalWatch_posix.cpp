// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <thread>

#include "StopSignalWatch.h"

namespace korvalin {
namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// The stop signals that the program did not find ignored: one ignored from
// the start (nohup, a shell's background job) is left alone, neither blocked
// nor waited for, so the system drops it as it always did.
sigset_t WatchedSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kStopSignals) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_IGN) {
      sigaddset(&signals, signal);
    }
  }
  return signals;
}

// A program started from this one (a toolkit's helper, a bus it launches)
// begins with the stop signals unblocked, as this one did: it inherits the
// blocked ones, and could not be stopped by them.
void UnblockInChild() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kStopSignals) {
    sigaddset(&signals, signal);
  }
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

// The first watched signal, with which the watch wakes its own thread to end
// it; 0 when none is watched.
int AnyOf(const sigset_t& signals) {
  for (const int signal : kStopSignals) {
    if (sigismember(&signals, signal) == 1) {
      return signal;
    }
  }
  return 0;
}

// Both ends of a pipe, closed with it.
struct WakePipe {
  WakePipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
    }
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  WakePipe(const WakePipe&) = delete;
  WakePipe& operator=(const WakePipe&) = delete;
  ~WakePipe() {
    ::close(readEnd);
    ::close(writeEnd);
  }

  int readEnd = -1;
  int writeEnd = -1;
};

}  // namespace

// The signals are blocked in every thread and taken by one thread that
// waits for them, so no handler and no global flag is needed: the flag
// belongs to the watch, and no other thread (a run's writer, the helpers of
// several runs at once, a toolkit's own) is ever interrupted by them.
struct StopSignalWatch::Watcher {
  const sigset_t signals = WatchedSignals();
  WakePipe wake;
  std::atomic<bool> closing{false};
  std::thread thread;
};

StopSignalWatch::StopSignalWatch() : watcher_(std::make_unique<Watcher>()) {
  const sigset_t& signals = watcher_->signals;
  if (AnyOf(signals) == 0) {
    return;  // all three ignored: nothing to watch
  }
  // Once for the program: a fork handler cannot be taken back, and it is
  // right after the watch too, as the signals stay blocked.
  [[maybe_unused]] static const int childrenUnblock =
      pthread_atfork(nullptr, nullptr, UnblockInChild);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const auto watch = [this] {
    for (;;) {
      int signal = 0;
      if (sigwait(&watcher_->signals, &signal) != 0 || watcher_->closing) {
        return;
      }
      // Asked again, the run is already stopping: exiting now would leave
      // the file it is writing half done, so only the event loop hears it.
      if (!requested_) {
        signal_ = signal;
        requested_ = true;
      }
      // Full means a wake is already pending.
      static_cast<void>(::write(watcher_->wake.writeEnd, "x", 1));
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

StopSignalWatch::~StopSignalWatch() {
  if (!watcher_->thread.joinable()) {
    return;
  }
  watcher_->closing = true;
  pthread_kill(watcher_->thread.native_handle(), AnyOf(watcher_->signals));
  watcher_->thread.join();
}

const char* StopSignalWatch::SignalName() const {
  switch (signal_.load()) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGINT";
  }
}

int StopSignalWatch::WakeDescriptor() const { return watcher_->wake.readEnd; }

}  // namespace korvalin
