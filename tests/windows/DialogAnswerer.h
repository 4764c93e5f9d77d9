// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

// Answers the file-open dialogs that this thread shows while it lives, as a
// person does: notes the folder each one opened in, types the next of the
// given names into its name box and presses Open. A timer on a hidden window
// of its own does it, since the dialog's modal loop still delivers timers.
class DialogAnswerer {
 public:
  explicit DialogAnswerer(std::vector<std::wstring> names);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  // The folder each dialog showed when it opened, in order.
  const std::vector<std::filesystem::path>& Folders() const { return folders_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void AnswerOpenDialog();

  HWND window_ = nullptr;
  std::vector<std::wstring> names_;
  std::vector<std::filesystem::path> folders_;
  HWND answered_ = nullptr;
};
