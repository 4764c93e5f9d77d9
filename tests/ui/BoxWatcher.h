// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <vector>

// Notes every message box that opens while it lives and closes it with its
// OK button, as a person reading it would.
class BoxWatcher {
 public:
  struct Box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    qsizetype buttons;
    Qt::TextFormat format;
    QPixmap iconPixmap;
    qreal pixelRatio;  // the box's screen's
  };

  BoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) {
        return;
      }
      seen.push_back({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                      box->textFormat(), box->iconPixmap(), box->devicePixelRatio()});
      box->button(QMessageBox::Ok)->click();
    });
    timer_.start(5);
  }

  std::vector<Box> seen;

 private:
  QTimer timer_;
};
