/*
 * Shows the program's modal boxes. The two Show functions turn a count or a message into text and
 * hand it to ShowCentred, which centres the box on the primary screen.
 */
#include "MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

void ShowCentred(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  // The box is sized first, so frameGeometry is final before centring.
  box.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = box.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    box.move(frame.topLeft());
  }
  box.exec();
}

}  // namespace

QString ApplicationTitle() { return QStringLiteral("Korvalin"); }

QString ResultBoxText(int count) { return QStringLiteral("Done. %1 files.").arg(count); }

QString ErrorBoxText(const QString& message) {
  // Compares the last character's code: "file a.txt" gains a full stop, while text ending in ".",
  // "!" or ")" stays as it is.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
    return message + QLatin1Char('.');
  }
  return message;
}

void ShowResultBox(int count) { ShowCentred(QMessageBox::NoIcon, ResultBoxText(count)); }

void ShowErrorBox(const QString& message) {
  ShowCentred(QMessageBox::Critical, ErrorBoxText(message));
}
