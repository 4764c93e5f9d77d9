// SPDX-License-Identifier: MIT
#include "frmMainUnit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <utility>

#include "FrameCentring.h"
#include "MessageBoxes.h"
#include "TApplication.h"
#include "Utf8Path.h"
#include "WindowAccessibility.h"
#include "WindowRun.h"
#include "WindowTexts.h"

namespace {

// The form as laid out at 96 pixels per inch.
constexpr QSize kClientSize(259, 108);
constexpr QRect kStartButton(78, 32, 89, 25);
constexpr QRect kFilesLabel(6, 71, 24, 13);
constexpr QRect kCountLabel(35, 71, 8, 13);
constexpr QRect kProgressBar(6, 87, 247, 16);
// Size steps larger than any screen: a window manager that lets the window be
// resized, which it needs in order to maximise it, finds no other size to drag
// it to. Maximised, window managers leave the steps aside.
constexpr int kNoDragStep = 32767;
// During a run the count and the bar are drawn at most this often: drawing
// them after every file cost more than writing the file.
constexpr qint64 kRunFrameMilliseconds = 16;

std::filesystem::path ToPath(const QString& path) {
  return korvalin::PathFromUtf8(path.toStdString());
}

// The one local *.cil file being dragged, if that is what it is.
std::optional<QString> DroppedPackage(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) {
    return std::nullopt;
  }
  const QUrl url = data->urls().front();
  const QString path = url.toLocalFile();
  if (!url.isLocalFile() ||
      QFileInfo(path).suffix().compare(QLatin1String("cil"), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  return path;
}

// What assistive technology says for the count: the number alone would
// mean nothing.
QString CountAccessibleName(std::int32_t count) {
  return FromUtf8(korvalin::ui::kFilesCaption) + QLatin1Char(' ') + QString::number(count);
}

// A label whose width follows its text, at the form's label height.
void FitWidthToText(QLabel& label) {
  label.resize(std::max(label.fontMetrics().horizontalAdvance(label.text()), 1),
               kCountLabel.height());
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent),
      btStart(new QPushButton(FromUtf8(korvalin::ui::kStartCaption), this)),
      Label1(new QLabel(FromUtf8(korvalin::ui::kFilesCaption), this)),
      laMsg(new QLabel(QStringLiteral("0"), this)),
      PB(new QProgressBar(this)) {
  InstallWindowAccessibility();
  setWindowTitle(ApplicationTitle());
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Where the form's font is missing, prefer faces of about its width.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                              QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                              QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  setFont(font);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  setAcceptDrops(true);

  btStart->setGeometry(kStartButton);
  btStart->setDefault(true);
  connect(btStart, &QPushButton::clicked, this,
          [this] { TApplication::HandleEvent([this] { btStartClick(); }); });

  Label1->setGeometry(kFilesLabel);
  if (Label1->fontMetrics().horizontalAdvance(Label1->text()) > kFilesLabel.width()) {
    FitWidthToText(*Label1);  // a wider stand-in font: show the text whole
  }
  QFont bold = font;
  bold.setBold(true);
  laMsg->setFont(bold);
  laMsg->setGeometry(kCountLabel);
  laMsg->setAccessibleName(CountAccessibleName(count_));
  // "Files:" labels the count for assistive technology: read alone, the
  // count would be a bare number.
  Label1->setBuddy(laMsg);

  PB->setGeometry(kProgressBar);
  PB->setRange(0, 100);
  PB->setValue(0);
  PB->setTextVisible(false);
  PB->setAccessibleName(QStringLiteral("Progress"));
  PB->setFocusPolicy(Qt::TabFocus);
  setTabOrder(btStart, PB);
  btStart->setFocus();

  ApplyBorderStyle();
  resize(kClientSize);
  new FrameCentring(*this);
}

void TfrmMain::btStartClick() {
  const std::optional<QString> path = ChoosePackage();
  if (!path) {
    return;
  }
  // The run writes into the package's folder; the next dialog opens there.
  // The folder is kept by the process alone, never on disk.
  QDir::setCurrent(QFileInfo(*path).absolutePath());
  ExtractPackage(ToPath(*path));
}

void TfrmMain::ExtractOnceShown(const std::filesystem::path& package) {
  pendingPackage_ = package;
  if (isVisible()) {
    StartPendingRun();
  }
}

// From the event loop, so that the window is drawn and the program runs as it
// does after a drop.
void TfrmMain::StartPendingRun() {
  QTimer::singleShot(0, this, [this] {
    if (!pendingPackage_ || running_) {
      return;
    }
    const std::filesystem::path package = *std::exchange(pendingPackage_, std::nullopt);
    TApplication::HandleEvent([this, &package] { ExtractPackage(package); });
  });
}

std::optional<QString> TfrmMain::ChoosePackage() {
  if (chooser_) {
    return chooser_();
  }
  return OD.Execute(this);
}

void TfrmMain::ExtractPackage(const std::filesystem::path& package) {
  // The button stays off while a run goes on, so no second run starts inside
  // this one's PumpEvents. Switched off, it hands the keyboard on to the bar;
  // it takes it back when the run ends, however it ends, so that Space
  // starts the next run.
  struct RunScope {
    explicit RunScope(TfrmMain& window) : window_(window) {
      window_.running_ = true;
      window_.lastFrame_.invalidate();
      window_.btStart->setEnabled(false);
    }
    ~RunScope() {
      window_.DrawProgress();
      window_.running_ = false;
      window_.btStart->setEnabled(true);
      window_.btStart->setFocus(Qt::OtherFocusReason);
    }
    TfrmMain& window_;
  };

  std::optional<std::int32_t> count;
  {
    const RunScope scope(*this);
    count = korvalin::ui::ExtractNextToPackage(package, *this, stopRequested_);
  }
  if (!count) {
    close();
    return;
  }
  ShowResultBox(*count);
}

// A QProgressBar empties itself when its position falls outside a new range.
// A run that fails straight after this must leave the bar as it was, so the
// position is kept, clamped to the new maximum.
void TfrmMain::SetMaximum(std::int32_t maximum) {
  position_ = std::min(position_, maximum);
  PB->setMaximum(maximum);
  PB->setValue(position_);
}

void TfrmMain::SetProgress(std::int32_t position) {
  position_ = position;
  if (!running_) {
    DrawProgress();
  }
}

void TfrmMain::FillProgress() { SetProgress(PB->maximum()); }

void TfrmMain::ShowCount(std::int32_t count) {
  count_ = count;
  if (!running_) {
    DrawProgress();
  }
}

// Every call handles all pending events, input included. The count and the
// bar take the run's values only when a frame is due, so that they are
// drawn at most once a frame, and each time whole: the label's new text and
// width in one paint.
void TfrmMain::PumpEvents() {
  if (!lastFrame_.isValid() || lastFrame_.elapsed() >= kRunFrameMilliseconds) {
    lastFrame_.start();
    DrawProgress();
  }
  QCoreApplication::processEvents();
  if (closeRequested_) {
    throw korvalin::ui::WindowClosed{};
  }
}

void TfrmMain::DrawProgress() {
  const QString count = QString::number(count_);
  if (laMsg->text() != count) {
    laMsg->setText(count);
    FitWidthToText(*laMsg);
    laMsg->setAccessibleName(CountAccessibleName(count_));
  }
  PB->setValue(position_);
}

void TfrmMain::showEvent(QShowEvent* event) {
  ApplyBorderStyle();  // again, now that the native window exists
  QWidget::showEvent(event);
  if (pendingPackage_) {
    StartPendingRun();
  }
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceAnchoredComponents();
}

// Labels and bar keep their distance to the bottom edge; the bar also
// stretches with the width. The button keeps its place.
void TfrmMain::PlaceAnchoredComponents() {
  const int grownBy = height() - kClientSize.height();
  const int widenedBy = width() - kClientSize.width();
  Label1->move(kFilesLabel.left(), kFilesLabel.top() + grownBy);
  laMsg->move(kCountLabel.left(), kCountLabel.top() + grownBy);
  PB->setGeometry(kProgressBar.left(), kProgressBar.top() + grownBy,
                  kProgressBar.width() + widenedBy, kProgressBar.height());
}

void TfrmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    ApplyBorderStyle();
  }
  QWidget::changeEvent(event);
}

// A size that dragging cannot change, while the window can still be
// maximised. Equal minimum and maximum sizes would fix the size too, but
// window managers then refuse to maximise the window as well.
void TfrmMain::ApplyBorderStyle() {
  setMinimumSize(kClientSize);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // For a window manager that keeps to the steps even when maximising, there
  // are none while maximised.
  const QSize step = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)
                         ? QSize(0, 0)
                         : QSize(kNoDragStep, kNoDragStep);
  setBaseSize(kClientSize);
  setSizeIncrement(step);
  // The widget hands base size and steps on to its native window only when
  // they change, and not when it creates that window: set them there too.
  if (QWindow* const window = windowHandle()) {
    window->setBaseSize(kClientSize);
    window->setSizeIncrement(step);
  }
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (running_) {
    // The run stops at its next PumpEvents and closes the window then; a
    // window hidden here would not count as closed, and the program would
    // not end.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void TfrmMain::keyPressEvent(QKeyEvent* event) {
  // Enter presses the default button, wherever the focus is.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    btStart->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && DroppedPackage(event->mimeData())) {
    event->acceptProposedAction();
  }
}

void TfrmMain::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DroppedPackage(event->mimeData());
  if (running_ || !path) {
    return;
  }
  event->acceptProposedAction();
  TApplication::HandleEvent([this, &path] { ExtractPackage(ToPath(*path)); });
}
