// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <array>
#include <cerrno>

#include "StopSignals.h"

namespace {

constexpr std::array kStopSignals{SIGTERM, SIGHUP, SIGINT};

// A signal handler can reach nothing but static storage: the flag that runs
// watch, and the pipe that wakes the event loop for a program without a
// run.
std::atomic<bool> stopRequested{false};
std::atomic<int> wakeWriteEnd{-1};

void OnStopSignal(int) {
  stopRequested = true;
  const int saved = errno;
  static_cast<void>(::write(wakeWriteEnd.load(), "x", 1));
  errno = saved;
}

}  // namespace

StopSignals::StopSignals() {
  ::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the write (EFBIG), not the program
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    return;  // the signals keep their usual effect
  }
  wakeWriteEnd = ends[1];
  notifier_ = std::make_unique<QSocketNotifier>(ends[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [readEnd = ends[0]] {
    char drained[64];
    while (::read(readEnd, drained, sizeof drained) > 0) {
    }
    // Inside a run, the run sees the flag too and ends first.
    QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kStopSignals) {
    // One ignored from the start (nohup) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      sigaction(signal, &action, nullptr);
    }
  }
}

StopSignals::~StopSignals() {
  if (!notifier_) {
    return;
  }
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  for (const int signal : kStopSignals) {
    struct sigaction now {};
    if (sigaction(signal, nullptr, &now) == 0 && now.sa_handler == OnStopSignal) {
      sigaction(signal, &usual, nullptr);
    }
  }
  const int readEnd = static_cast<int>(notifier_->socket());
  notifier_.reset();
  ::close(readEnd);
  ::close(wakeWriteEnd.exchange(-1));
}

const std::atomic<bool>& StopSignals::Requested() { return stopRequested; }
