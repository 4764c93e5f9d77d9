// SPDX-License-Identifier: MIT
#include "FrameCentring.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// How often and how long to look for the frame after the window shows.
constexpr int kFrameCheckMilliseconds = 10;
constexpr int kFrameChecks = 100;

}  // namespace

FrameCentring::FrameCentring(QWidget& window) : QObject(&window), window_(window) {
  window.installEventFilter(this);
  frameWatch_.setInterval(kFrameCheckMilliseconds);
  connect(&frameWatch_, &QTimer::timeout, this, [this] { CentreOnceFramed(); });
}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Show) {
    window_.removeEventFilter(this);
    Centre();  // the best guess until the frame is known
    checksLeft_ = kFrameChecks;
    frameWatch_.start();
  }
  return QObject::eventFilter(watched, event);
}

// While the window manager builds the frame, Qt can report margins taken from
// a frame still being sized (even negative ones); the margins count once
// they are plausible and the same on two checks in a row.
void FrameCentring::CentreOnceFramed() {
  const QMargins margins =
      window_.windowHandle() != nullptr ? window_.windowHandle()->frameMargins() : QMargins();
  const bool plausible = !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 &&
                         margins.right() >= 0 && margins.bottom() >= 0;
  if (plausible && margins == lastMargins_) {
    frameWatch_.stop();
    Centre();
  } else if (--checksLeft_ <= 0) {
    frameWatch_.stop();  // no window manager, or one that draws no frame
  }
  lastMargins_ = margins;
}

// Places the client area, whose position Qt always knows, rather than the
// frame, whose position it may not have caught up with yet.
void FrameCentring::Centre() {
  QWindow* const window = window_.windowHandle();
  const QScreen* const screen = window_.screen();
  if (window == nullptr || screen == nullptr) {
    return;
  }
  const QMargins margins = window->frameMargins();
  QRect frame = QRect(QPoint(0, 0), window_.size()).marginsAdded(margins);
  frame.moveCenter(screen->availableGeometry().center());
  window->setPosition(frame.topLeft() + QPoint(margins.left(), margins.top()));
}
