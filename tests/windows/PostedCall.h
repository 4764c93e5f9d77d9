// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <functional>

// Runs a function when this thread's message loop next handles its posted
// message: a way to look at a window in the middle of a run, from the run's
// own PumpEvents.
class PostedCall {
 public:
  explicit PostedCall(std::function<void()> call);
  ~PostedCall();
  PostedCall(const PostedCall&) = delete;
  PostedCall& operator=(const PostedCall&) = delete;

  bool Ran() const { return ran_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  std::function<void()> call_;
  HWND window_ = nullptr;
  bool ran_ = false;
};
