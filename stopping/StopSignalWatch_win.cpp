// SPDX-License-Identifier: MIT
#include <windows.h>

#include "StopSignalWatch.h"

namespace korvalin {
namespace {

// The numbers the POSIX side reports, for one exit status on both systems.
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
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
  // Asked again, the run is already stopping: the first request names it.
  if (!gFlags->requested->load()) {
    *gFlags->signal = signal;
    *gFlags->requested = true;
  }
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // The system ends the process when this returns: give the run time to
    // remove its unfinished file.
    ::Sleep(2000);
  }
  return TRUE;
}

}  // namespace

struct StopSignalWatch::Watcher {
  ConsoleFlags flags;
};

StopSignalWatch::StopSignalWatch()
    : watcher_(std::make_unique<Watcher>(Watcher{ConsoleFlags{&requested_, &signal_}})) {
  gFlags = &watcher_->flags;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignalWatch::~StopSignalWatch() {
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  gFlags = nullptr;
}

const char* StopSignalWatch::SignalName() const {
  switch (signal_.load()) {
    case kSigTerm:
      return "SIGTERM";
    case kSigHup:
      return "SIGHUP";
    default:
      return "SIGINT";
  }
}

int StopSignalWatch::WakeDescriptor() const { return -1; }

}  // namespace korvalin
