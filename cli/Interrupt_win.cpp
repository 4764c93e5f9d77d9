// SPDX-License-Identifier: MIT
#include <windows.h>

#include "Interrupt.h"

namespace korvalin::cli {
namespace {

constexpr int kSigInt = 2;
constexpr int kSigHup = 1;
constexpr int kSigTerm = 15;

// The console calls its handler with no context, so the watch it reports to
// must be reachable from a plain function: the one global of the program.
InterruptWatch::Watcher* gWatcher = nullptr;

}  // namespace

struct InterruptWatch::Watcher {
  std::atomic<bool>& requested;
  std::atomic<int>& signal;
};

namespace {

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (gWatcher == nullptr) {
    return FALSE;
  }
  const int signal = event == CTRL_C_EVENT       ? kSigInt
                     : event == CTRL_BREAK_EVENT ? kSigTerm
                                                 : kSigHup;
  gWatcher->signal = signal;
  gWatcher->requested = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process when this returns: give the run time to
    // remove its unfinished file.
    ::Sleep(2000);
  }
  return TRUE;
}

}  // namespace

InterruptWatch::InterruptWatch()
    : watcher_(std::make_unique<Watcher>(Watcher{requested_, signal_})) {
  gWatcher = watcher_.get();
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  gWatcher = nullptr;
}

const char* InterruptWatch::SignalName() const {
  switch (signal_.load()) {
    case kSigTerm:
      return "SIGTERM";
    case kSigHup:
      return "SIGHUP";
    default:
      return "SIGINT";
  }
}

}  // namespace korvalin::cli
