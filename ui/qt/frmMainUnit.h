// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "ExtractProgress.h"
#include "OpenDialog.h"

// The program's one window: a button that picks a package and extracts it
// next to itself, the count of written files and a progress bar. It also
// shows a run's progress.
class TfrmMain : public QWidget, public korvalin::TExtractProgress {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);

  // The components, owned by the window.
  TOpenDialog OD;
  // In reading order, which is also the order assistive technology reads
  // them in: "Files:" before the count.
  QPushButton* btStart;
  QLabel* Label1;
  QLabel* laMsg;
  QProgressBar* PB;

  // Shows OD, extracts the chosen package and shows the result box. Errors
  // leave it for the application to show.
  void btStartClick();

  // Starts the same run as dropping `package` on the window, as soon as the
  // window is shown.
  void ExtractOnceShown(const std::filesystem::path& package);

  // Replaces showing OD: returns the chosen path, or nothing for a cancel.
  using PackageChooser = std::function<std::optional<QString>()>;
  void SetPackageChooser(PackageChooser chooser) { chooser_ = std::move(chooser); }

  bool IsRunning() const { return running_; }

  // A flag that, once set, stops a run (a stop signal's); none by default.
  void SetStopRequest(const std::atomic<bool>* requested) { stopRequested_ = requested; }

  void SetMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t position) override;
  void FillProgress() override;
  void ShowCount(std::int32_t count) override;
  // Lets the window handle what is pending; stops the run when the window
  // was closed meanwhile.
  void PumpEvents() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::optional<QString> ChoosePackage();
  void ExtractPackage(const std::filesystem::path& package);
  void StartPendingRun();
  void DrawProgress();
  void PlaceAnchoredComponents();
  void ApplyBorderStyle();

  PackageChooser chooser_;
  bool running_ = false;
  bool closeRequested_ = false;
  const std::atomic<bool>* stopRequested_ = nullptr;
  std::optional<std::filesystem::path> pendingPackage_;
  // The count and the bar's position as the run has them; during a run the
  // widgets show them once a frame (DrawProgress), otherwise at once.
  std::int32_t count_ = 0;
  std::int32_t position_ = 0;
  QElapsedTimer lastFrame_;  // when the count and the bar were last drawn in a run
};
