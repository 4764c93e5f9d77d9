// SPDX-License-Identifier: MIT
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <system_error>

#include "StopSignals.h"
#include "frmMainUnit.h"

StopSignals::StopSignals() {
  ::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the write (EFBIG), not the program
  try {
    watch_.emplace();
  } catch (const std::system_error&) {
    // No thread or pipe to be had: the signals end the program as usual,
    // which a window that cannot start anything else may well accept.
  }
}

StopSignals::~StopSignals() = default;

void StopSignals::Serve(TfrmMain& window) {
  if (!watch_) {
    return;
  }
  window.SetStopRequest(&watch_->Requested());
  const int wake = watch_->WakeDescriptor();
  notifier_ = std::make_unique<QSocketNotifier>(wake, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [wake] {
    char drained[64];
    while (::read(wake, drained, sizeof drained) > 0) {
    }
    // Inside a run, the run sees the flag too and ends first.
    QCoreApplication::quit();
  });
}
