// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <atomic>

// Watches for the end of the user's session (log-off, shutdown, restart) on
// a thread of its own, so that a run busy writing a large file hears of it
// at once. It never holds the session off. When the session ends, the run's
// stop flag is set, `owner` is posted kEndedMessage, and the system is
// answered only once the run has stopped and removed the file it was
// writing (a few seconds at most), so that no cut file stays behind.
class SessionEndWatch {
 public:
  // Posted to the owner when the session ends.
  static constexpr UINT kEndedMessage = WM_APP + 2;

  explicit SessionEndWatch(HWND owner);
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;
  ~SessionEndWatch();

  // What a run watches: set once the session ends.
  const std::atomic<bool>& Stop() const { return stop_; }

  // A run calls these around itself.
  void RunStarted();
  void RunEnded();

  // The thread's hidden top-level window, which the system tells.
  HWND Window() const { return window_; }

 private:
  // Closes a kernel handle when it goes.
  struct Handle {
    HANDLE value = nullptr;
    explicit Handle(HANDLE handle) : value(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
      if (value != nullptr) {
        ::CloseHandle(value);
      }
    }
  };

  static DWORD WINAPI ThreadMain(void* watch);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnSessionEnded();

  HWND owner_;
  std::atomic<bool> stop_{false};
  Handle noRun_;  // manual-reset event: set while no run goes on
  Handle ready_;  // set once the thread's window exists (or could not be made)
  HWND window_ = nullptr;
  Handle thread_;
};
