// SPDX-License-Identifier: MIT
#pragma once

#include <QMargins>
#include <QObject>
#include <QTimer>

class QWidget;

// Keeps a top-level window's frame, title bar included, centred on its
// screen when it opens. The window manager adds the frame only some time
// after the window is shown, so the window is centred again once the frame
// is known.
class FrameCentring : public QObject {
 public:
  // Owned by `window`.
  explicit FrameCentring(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Centre();
  void CentreOnceFramed();

  QWidget& window_;
  QTimer frameWatch_;
  int checksLeft_ = 0;
  QMargins lastMargins_;
};
