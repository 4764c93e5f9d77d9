// SPDX-License-Identifier: MIT
#include "MessageBoxes.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "FrameCentring.h"
#include "WindowTexts.h"

namespace {

// As wide as the main window's client area, at which a window manager shows
// the caption "Korvalin" whole; narrower, it cuts it short.
constexpr int kMinimumBoxWidth = 259;

void ShowCentred(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  // A message box sizes itself to its text and ignores a minimum width; a
  // spacer across its layout sets one.
  if (auto* layout = qobject_cast<QGridLayout*>(box.layout())) {
    layout->addItem(new QSpacerItem(kMinimumBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    layout->rowCount(), 0, 1, layout->columnCount());
  }
  new FrameCentring(box);
  box.exec();
}

}  // namespace

QString ApplicationTitle() { return FromUtf8(korvalin::ui::kApplicationTitle); }

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ShowResultBox(int count) {
  ShowCentred(QMessageBox::NoIcon, FromUtf8(korvalin::ui::ResultBoxText(count)));
}

void ShowErrorBox(const QString& message) {
  ShowCentred(QMessageBox::Critical, FromUtf8(korvalin::ui::ErrorBoxText(message.toStdString())));
}
