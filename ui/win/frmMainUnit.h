// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "Dpi.h"
#include "ExtractProgress.h"
#include "FormFont.h"
#include "OpenDialog.h"
#include "SessionEnd.h"

// The program's one window: a button that picks a package and extracts it
// next to itself, the count of written files and a progress bar. It also
// shows a run's progress.
class TfrmMain : public korvalin::TExtractProgress {
 public:
  TfrmMain();
  ~TfrmMain() override;
  TfrmMain(const TfrmMain&) = delete;
  TfrmMain& operator=(const TfrmMain&) = delete;

  // The components. The controls are the window's children and go with it.
  TOpenDialog OD;
  HWND btStart = nullptr;
  HWND laMsg = nullptr;
  HWND Label1 = nullptr;
  HWND PB = nullptr;

  void show();

  // Extracts `package` as soon as the message loop runs, as a drop does.
  void ExtractOnceShown(const std::filesystem::path& package);

  // Shows OD, extracts the chosen package next to itself and shows the
  // result box. Errors leave it for the window procedure to show.
  void btStartClick();

  HWND Handle() const { return handle_; }
  bool IsRunning() const { return running_; }

  void SetMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t position) override;
  void FillProgress() override;
  void ShowCount(std::int32_t count) override;
  // Handles every pending message, and shows the last count and place and
  // draws the window once a frame is due (at most once per refresh of the
  // screen); stops the run when the window was closed meanwhile.
  void PumpEvents() override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void OnCreate();
  void OnSize(int width, int height);
  void OnDpiChanged(UINT dpi, const RECT& suggested);
  void OnCommand(int id, int code);
  void OnClose();
  void OnDropFiles(HDROP drop);
  void OnActivate(bool active);
  void OnSetFocus();
  void OnExtractOnceShown();
  void OnSessionEnded();

  void CreateComponents();
  void ApplyFonts();
  void PlaceComponents(int clientWidth, int clientHeight);
  int CountLabelWidth(std::wstring_view text) const;
  void SizeCountLabel(int width);
  void DrawProgress();
  std::int64_t BarFill(std::int32_t position) const;
  void ExtractPackage(const std::filesystem::path& package);

  HWND handle_ = nullptr;
  UINT dpi_ = kDesignDpi;
  FontHandle font_;
  FontHandle boldFont_;
  std::optional<TextMeasure> countMeasure_;  // in boldFont_, so after it
  int countWidth_ = 0;
  HWND focusWhenInactive_ = nullptr;
  std::optional<std::filesystem::path> packageOnceShown_;
  bool running_ = false;
  bool closeRequested_ = false;
  // Stops a run, and then the program, when the user's session ends.
  std::unique_ptr<SessionEndWatch> sessionEnd_;
  // What the run reported last, and what the window shows of it.
  std::int32_t maximum_ = 100;
  std::int32_t position_ = 0;
  std::int32_t count_ = 0;
  std::int32_t drawnPosition_ = 0;
  std::int32_t drawnCount_ = 0;
  std::chrono::steady_clock::duration frameInterval_ = std::chrono::milliseconds(16);
  std::chrono::steady_clock::time_point lastFrame_;
};
