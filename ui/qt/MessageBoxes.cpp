// SPDX-License-Identifier: MIT
#include "MessageBoxes.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

#include "FrameCentring.h"
#include "WindowTexts.h"

namespace {

// As wide as the main window's client area, at which a window manager shows
// the caption "Korvalin" whole; narrower, it cuts it short.
constexpr int kMinimumBoxWidth = 259;

// The error icon, drawn for the screen the box is on. Qt draws the style's
// icon for a screen of normal density, and scaled up on a denser one it has
// blocky edges; where the style has no image that large either, the
// program's own vector icon stands in, at the style's size.
void ShowErrorIconAtScreenDensity(QMessageBox& box) {
  auto* const label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
  if (label == nullptr) {
    return;  // a Qt that lays its boxes out otherwise: its own icon stays
  }
  const qreal density = box.devicePixelRatio();
  const QIcon styleIcon = box.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box);
  const int metric = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  // The size the box shows the icon at, as on a screen of normal density.
  const QSize size = styleIcon.actualSize(QSize(metric, metric));
  const QSize wanted = size * density;
  const QPixmap own = styleIcon.pixmap(size, density);
  if (own.size() == wanted) {
    label->setPixmap(own);
    return;
  }
  label->setPixmap(QIcon(QStringLiteral(":/icons/error.svg")).pixmap(size, density));
}

void ShowCentred(QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok);
  // The text as it is: a file's name may hold markup, which must not turn
  // into headings, colours or links.
  box.setTextFormat(Qt::PlainText);
  if (icon == QMessageBox::Critical) {
    ShowErrorIconAtScreenDensity(box);
  }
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

void ShowErrorBox(const std::exception& error) {
  ShowCentred(QMessageBox::Critical, FromUtf8(korvalin::ui::ErrorBoxText(error)));
}
