// SPDX-License-Identifier: MIT
#include <windows.h>

#include "Interrupt.h"

namespace korvalin::cli {
namespace {

constexpr int kSigInt = 2;
constexpr int kSigHup = 1;
constexpr int kSigTerm = 15;

struct ConsoleFlags {
  std::atomic<bool>* requested = nullptr;
  std::atomic<int>* signal = nullptr;
};

// The console calls its handler with no context, so the flags it sets must
// be reachable from a plain function: the one global of the program.
ConsoleFlags* gFlags = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (gFlags == nullptr) {
    return FALSE;
  }
  const int signal = event == CTRL_C_EVENT       ? kSigInt
                     : event == CTRL_BREAK_EVENT ? kSigTerm
                                                 : kSigHup;
  *gFlags->signal = signal;
  *gFlags->requested = true;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process when this returns: give the run time to
    // remove its unfinished file.
    ::Sleep(2000);
  }
  return TRUE;
}

}  // namespace

struct InterruptWatch::Watcher {
  ConsoleFlags flags;
};

InterruptWatch::InterruptWatch()
    : watcher_(std::make_unique<Watcher>(Watcher{ConsoleFlags{&requested_, &signal_}})) {
  gFlags = &watcher_->flags;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptWatch::~InterruptWatch() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  gFlags = nullptr;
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
