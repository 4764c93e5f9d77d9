#include "MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "WindowTexts.h"

namespace {

void ShowCentred(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  box.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
  }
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
