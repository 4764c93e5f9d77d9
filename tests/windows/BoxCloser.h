// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Answers the message boxes that this thread shows while it lives: records
// each box's caption, text and icon, then presses OK. A timer on a hidden
// window of its own does it, since a box's modal loop still delivers timers.
class BoxCloser {
 public:
  struct Box {
    std::wstring caption;
    std::wstring text;
    bool icon = false;
  };

  BoxCloser();
  ~BoxCloser();
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;

  const std::vector<Box>& Boxes() const { return boxes_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void CloseOpenBoxes();

  HWND window_ = nullptr;
  std::vector<Box> boxes_;
};
