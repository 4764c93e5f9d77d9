// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFileDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QUrl>
#include <cstdio>

#include "BoxWatcher.h"
#include "MessageBoxes.h"
#include "PackageBuilder.h"
#include "TempFolder.h"
#include "frmMainUnit.h"

namespace {

using korvalin::PackageBuilder;
using korvalin::testing::FilesIn;
using korvalin::testing::TempFolder;
using Files = std::map<std::string, std::string>;

QString ToQString(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

class FrmMainTest : public ::testing::Test {
 protected:
  // Choosing a package makes its folder the current one; each test starts
  // and ends in the same.
  FrmMainTest() : startFolder(QDir::currentPath()) {
    window.SetPackageChooser([this]() -> std::optional<QString> {
      ++dialogsShown;
      return chosen;
    });
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  ~FrmMainTest() override { QDir::setCurrent(startFolder); }

  // Writes a package into the test's folder and makes it the dialog's choice.
  QString Choose(const std::string& name, const PackageBuilder& package) {
    package.WriteTo(folder / name);
    chosen = ToQString(folder / name);
    return *chosen;
  }

  void ClickStart() { QTest::mouseClick(window.btStart, Qt::LeftButton); }

  const QString startFolder;
  TempFolder folder;
  TfrmMain window;
  std::optional<QString> chosen;
  int dialogsShown = 0;
};

TEST_F(FrmMainTest, TabGoesFromTheButtonToTheBar) {
  EXPECT_EQ(QApplication::focusWidget(), window.btStart);
  QTest::keyClick(window.btStart, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window.PB);
}

// Maximised, the bar stretches and the labels and bar keep to the bottom;
// the button stays where it was.
TEST_F(FrmMainTest, AnchorsHoldWhenMaximised) {
  window.setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() > 259 && window.height() > 108; }));
  const int width = window.width();
  const int height = window.height();
  EXPECT_EQ(window.btStart->geometry(), QRect(78, 32, 89, 25));
  EXPECT_EQ(window.Label1->pos(), QPoint(6, height - 37));
  EXPECT_EQ(window.laMsg->pos(), QPoint(35, height - 37));
  EXPECT_EQ(window.PB->geometry(), QRect(6, height - 21, width - 12, 16));

  window.setWindowState(Qt::WindowNoState);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(259, 108); }));
  EXPECT_EQ(window.PB->geometry(), QRect(6, 87, 247, 16));
}

TEST_F(FrmMainTest, ProgressOperationsShowOnTheWindow) {
  window.SetMaximum(500);
  EXPECT_EQ(window.PB->maximum(), 500);
  window.SetProgress(250);
  EXPECT_EQ(window.PB->value(), 250);
  window.FillProgress();
  EXPECT_EQ(window.PB->value(), 500);
  window.ShowCount(12345);
  EXPECT_EQ(window.laMsg->text(), "12345");
  EXPECT_EQ(window.laMsg->width(), window.laMsg->fontMetrics().horizontalAdvance("12345"));
  EXPECT_EQ(window.laMsg->height(), 13);
}

// QProgressBar would empty itself when the position falls outside the new
// range; a failed run must leave the bar as it was, as far as it fits.
TEST_F(FrmMainTest, SetMaximumBelowThePositionClampsIt) {
  window.SetMaximum(500);
  window.SetProgress(400);
  window.SetMaximum(100);
  EXPECT_EQ(window.PB->maximum(), 100);
  EXPECT_EQ(window.PB->value(), 100);
}

TEST_F(FrmMainTest, FailedRunOnASmallerPackageLeavesTheBarFull) {
  const BoxWatcher boxes;
  Choose("large.cil", PackageBuilder().Record(u"a", "a").Fill(5000, 'x'));
  ClickStart();
  Choose("small.cil", PackageBuilder().RecordHeader(50).Fill(10, 'd'));
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].text, "Stream read error.");
  EXPECT_GT(window.PB->maximum(), 0);
  EXPECT_EQ(window.PB->value(), window.PB->maximum());
}

// The real dialog: it asks for clip galleries, takes a typed name, and is
// gone before the run starts, so that it cannot watch the folder the run
// writes into.
TEST_F(FrmMainTest, RealDialogIsGoneBeforeTheRunStarts) {
  const BoxWatcher boxes;
  window.SetPackageChooser(nullptr);
  const QString path = Choose("typed.cil", PackageBuilder().Record(u"t.wmf", "t"));
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::ExistingFile;
  int dialogsDuringRun = -1;
  QTimer::singleShot(0, &window, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Vyber soubor s kopií karty"));
    filters = dialog->nameFilters();
    mode = dialog->fileMode();
    dialog->selectFile(path);
    // Runs at the run's first PumpEvents.
    QTimer::singleShot(0, &window, [&] {
      dialogsDuringRun = static_cast<int>(window.findChildren<QFileDialog*>().size());
    });
    static_cast<QDialog*>(dialog)->accept();  // as its Open button does
  });
  ClickStart();
  EXPECT_EQ(filters, QStringList{"CIL - Clip gallery (*.cil)"});
  EXPECT_EQ(mode, QFileDialog::AnyFile);  // a typed name need not exist
  EXPECT_EQ(dialogsDuringRun, 0);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, "Done. 1 files.");
}

// A package named on the command line: the run starts from the event loop,
// as a drop's does, and ends in the result or the error box.
TEST_F(FrmMainTest, ExtractOnceShownRunsFromTheEventLoop) {
  const BoxWatcher boxes;
  Choose("argument.cil", PackageBuilder().Record(u"arg.wmf", "arg"));
  window.ExtractOnceShown(folder / "argument.cil");
  EXPECT_TRUE(boxes.seen.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen.empty(); }));
  EXPECT_EQ(boxes.seen[0].text, "Done. 1 files.");
  EXPECT_EQ(FilesIn(folder.Path()).at("arg.wmf"), "arg");

  window.ExtractOnceShown(folder / "missing.cil");
  ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.seen.size() == 2; }));
  EXPECT_EQ(boxes.seen[1].text, "Cannot open file " + ToQString(folder / "missing.cil") + ".");
  EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Critical);
  EXPECT_EQ(dialogsShown, 0);
}

TEST_F(FrmMainTest, ExtractsTheChosenPackageNextToItself) {
  const BoxWatcher boxes;
  Choose("gallery.cil", PackageBuilder().Record(u"C:\\Clips\\a.wmf", "AA").Record(u"b.wmf", "B"));
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].title, "Korvalin");
  EXPECT_EQ(boxes.seen[0].text, "Done. 2 files.");
  EXPECT_EQ(boxes.seen[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(boxes.seen[0].buttons, 1);
  EXPECT_EQ(FilesIn(folder.Path()).at("a.wmf"), "AA");
  EXPECT_EQ(FilesIn(folder.Path()).at("b.wmf"), "B");
  EXPECT_EQ(window.laMsg->text(), "2");
  EXPECT_EQ(window.PB->value(), window.PB->maximum());
  EXPECT_TRUE(window.btStart->isEnabled());
}

TEST_F(FrmMainTest, FailedRunShowsTheErrorBoxAndStaysUsable) {
  const BoxWatcher boxes;
  chosen = ToQString(folder / "typed name.cil");
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].title, "Korvalin");
  EXPECT_EQ(boxes.seen[0].text, "Cannot open file " + *chosen + ".");
  EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes.seen[0].buttons, 1);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.btStart->isEnabled());

  Choose("good.cil", PackageBuilder().Record(u"ok", "ok"));
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].text, "Done. 1 files.");
}

TEST_F(FrmMainTest, RecordFailureKeepsEarlierFilesAndCount) {
  const BoxWatcher boxes;
  Choose("p.cil", PackageBuilder().Record(u"first", "1").RecordHeader(50).Fill(10, 'd'));
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, "Stream read error.");
  EXPECT_EQ(FilesIn(folder.Path()).at("first"), "1");
  EXPECT_EQ(window.laMsg->text(), "1");
  EXPECT_NE(window.PB->value(), window.PB->maximum());
}

TEST_F(FrmMainTest, CancelledDialogChangesNothing) {
  window.ShowCount(7);
  window.SetProgress(40);
  const BoxWatcher boxes;
  chosen.reset();
  ClickStart();
  QTest::qWait(30);
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_EQ(window.laMsg->text(), "7");
  EXPECT_EQ(window.PB->value(), 40);
}

TEST_F(FrmMainTest, SecondRunStartsFromWhatTheFirstLeft) {
  const BoxWatcher boxes;
  Choose("two.cil", PackageBuilder().Record(u"a", "a").Record(u"b", "b"));
  ClickStart();
  Choose("none.cil", PackageBuilder().Fill(5000, 'x'));
  std::vector<std::pair<QString, int>> seenAtStart;
  window.SetPackageChooser([&]() -> std::optional<QString> {
    seenAtStart.emplace_back(window.laMsg->text(), window.PB->value() - window.PB->maximum());
    return chosen;
  });
  ClickStart();
  ASSERT_EQ(seenAtStart.size(), 1u);
  EXPECT_EQ(seenAtStart[0], std::make_pair(QString("2"), 0));  // the count and a full bar
  EXPECT_EQ(window.laMsg->text(), "2");
  EXPECT_EQ(window.PB->maximum(), 5000);
  EXPECT_EQ(window.PB->value(), 5000);
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].text, "Done. 0 files.");
}

TEST_F(FrmMainTest, EnterPressesTheButton) {
  chosen.reset();
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_EQ(dialogsShown, 1);
}

// While a run goes on the button is off; closing the window stops the run
// at its next PumpEvents, keeps what was written and shows no box.
TEST_F(FrmMainTest, ClosingTheWindowStopsTheRun) {
  const BoxWatcher boxes;
  Choose("p.cil", PackageBuilder().Record(u"a", "1").Record(u"b", "2").Record(u"c", "3"));
  bool buttonEnabledDuringRun = true;
  QTimer::singleShot(0, &window, [&] {
    buttonEnabledDuringRun = window.btStart->isEnabled();
    EXPECT_TRUE(window.IsRunning());
    window.close();
  });
  ClickStart();
  EXPECT_FALSE(buttonEnabledDuringRun);
  EXPECT_FALSE(window.IsRunning());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(boxes.seen.empty());
  EXPECT_EQ(FilesIn(folder.Path()).size(), 2u);  // the package and the first file
  EXPECT_EQ(FilesIn(folder.Path()).at("a"), "1");
}

// In the program's event loop: closing the window during a run ends the loop,
// and with it the program.
TEST_F(FrmMainTest, ClosingTheWindowDuringARunEndsTheProgram) {
  Choose("p.cil", PackageBuilder().Record(u"a", "1").Record(u"b", "2"));
  window.SetPackageChooser([&]() -> std::optional<QString> {
    QTimer::singleShot(0, &window, [&] { window.close(); });  // handled at the first PumpEvents
    return chosen;
  });
  QTimer::singleShot(0, &window, [&] { ClickStart(); });
  QTimer::singleShot(10000, [] { QCoreApplication::exit(2); });  // a hang fails, not blocks
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(FilesIn(folder.Path()).size(), 2u);  // the package and "a"
}

std::unique_ptr<QMimeData> DraggedFiles(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

TEST_F(FrmMainTest, DroppingAPackageExtractsIt) {
  const BoxWatcher boxes;
  const QString path = Choose("dropped.CIL", PackageBuilder().Record(u"d.wmf", "drop"));
  const auto data = DraggedFiles({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  ASSERT_EQ(boxes.seen.size(), 1u);
  EXPECT_EQ(boxes.seen[0].text, "Done. 1 files.");
  EXPECT_EQ(FilesIn(folder.Path()).at("d.wmf"), "drop");
  EXPECT_EQ(dialogsShown, 0);
}

TEST_F(FrmMainTest, OnlyOneLocalPackageMayBeDropped) {
  const auto cil = QUrl::fromLocalFile(ToQString(folder / "a.cil"));
  for (const auto& urls : {QList<QUrl>{QUrl::fromLocalFile(ToQString(folder / "a.txt"))},
                           QList<QUrl>{cil, QUrl::fromLocalFile(ToQString(folder / "b.cil"))},
                           QList<QUrl>{QUrl("https://example.org/a.cil")}}) {
    const auto data = DraggedFiles(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&window, &enter);
    EXPECT_FALSE(enter.isAccepted()) << urls.front().toString().toStdString();
  }
}

// However a run ends, the keyboard is back on the button (which it left for
// the bar while the button was off), so that Space starts the next run.
TEST_F(FrmMainTest, FocusReturnsToTheButtonAfterEveryRun) {
  const BoxWatcher boxes;
  Choose("good.cil", PackageBuilder().Record(u"g", "g"));
  ClickStart();
  EXPECT_EQ(window.focusWidget(), window.btStart);
  chosen = ToQString(folder / "missing.cil");
  ClickStart();
  EXPECT_EQ(window.focusWidget(), window.btStart);
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Critical);

  chosen.reset();
  QTest::keyClick(window.btStart, Qt::Key_Space);
  EXPECT_EQ(dialogsShown, 3);
}

// The focus shows, on the button (the default button, which looks the same
// focused or not in some styles) and on the bar, from the start.
TEST_F(FrmMainTest, FocusIsDrawn) {
  window.btStart->setFocus();
  const QImage buttonFocused = window.btStart->grab().toImage();
  const QImage barUnfocused = window.PB->grab().toImage();
  window.PB->setFocus();
  ASSERT_TRUE(window.PB->hasFocus());
  EXPECT_NE(window.btStart->grab().toImage(), buttonFocused);
  EXPECT_NE(window.PB->grab().toImage(), barUnfocused);
}

QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* const interface = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(interface, nullptr);
  return interface;
}

// What a screen reader says: a window named after the program, the count
// with what it counts, kept current, the bar by its purpose.
TEST_F(FrmMainTest, AccessibleNamesAndRoles) {
  QAccessibleInterface* const frame = Accessible(&window);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(frame->text(QAccessible::Name), "Korvalin");
  QAccessibleInterface* const bar = Accessible(window.PB);
  EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
  EXPECT_EQ(bar->text(QAccessible::Name), "Progress");
  QAccessibleInterface* const count = Accessible(window.laMsg);
  EXPECT_EQ(count->text(QAccessible::Name), "Files: 0");

  const BoxWatcher boxes;
  Choose("three.cil", PackageBuilder().Record(u"a", "a").Record(u"b", "b").Record(u"c", "c"));
  ClickStart();
  EXPECT_EQ(count->text(QAccessible::Name), "Files: 3");

  // "Files:" labels the count, and comes before it.
  QAccessibleInterface* const files = Accessible(window.Label1);
  const auto labels = count->relations(QAccessible::Label);
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0].first->object(), window.Label1);
  const auto labelled = files->relations(QAccessible::Labelled);
  ASSERT_EQ(labelled.size(), 1);
  EXPECT_EQ(labelled[0].first->object(), window.laMsg);
  EXPECT_LT(frame->indexOfChild(files), frame->indexOfChild(count));
}

// The dialog opens where the last package was: its folder is the current
// one. Typing a bare name there picks a package beside it.
TEST_F(FrmMainTest, DialogOpensInTheLastPackagesFolder) {
  const BoxWatcher boxes;
  window.SetPackageChooser(nullptr);
  std::filesystem::create_directory(folder / "sub");
  const QString first = Choose("sub/one.cil", PackageBuilder().Record(u"one.wmf", "1"));
  PackageBuilder().Record(u"two.wmf", "2").WriteTo(folder / "sub" / "two.cil");
  QString openedIn;
  const auto choose = [&](const QString& typed) {
    QTimer::singleShot(0, &window, [&, typed] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      openedIn = dialog->directory().absolutePath();
      dialog->selectFile(typed);
      static_cast<QDialog*>(dialog)->accept();
    });
    ClickStart();
  };
  choose(first);
  choose(QStringLiteral("two.cil"));
  EXPECT_EQ(openedIn, ToQString(folder / "sub"));
  EXPECT_EQ(QDir::currentPath(), ToQString(folder / "sub"));
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[1].text, "Done. 1 files.");
  EXPECT_EQ(FilesIn(folder.Path() / "sub").at("two.wmf"), "2");
}

// Names and paths are shown as they are, markup and all.
TEST_F(FrmMainTest, BoxesShowPlainText) {
  const BoxWatcher boxes;
  const QString marked = ToQString(folder / "<h1><font color=red>VIRUS<br>.cil");
  chosen = marked;
  ClickStart();
  Choose("fine.cil", PackageBuilder().Record(u"f", "f"));
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(boxes.seen[0].text, "Cannot open file " + marked + ".");
  for (const auto& box : boxes.seen) {
    EXPECT_EQ(box.format, Qt::PlainText) << box.text.toStdString();
  }
}

// A record whose stored name leaves no file name keeps the box's first line
// as it is and names the record on a second one.
TEST_F(FrmMainTest, NamelessRecordsErrorSaysWhichRecord) {
  const BoxWatcher boxes;
  const std::size_t second = PackageBuilder().Record(u"first.txt", "1").Size();
  Choose("empty.cil", PackageBuilder().Record(u"first.txt", "1").Record(u"", "x"));
  ClickStart();
  Choose("folder.cil", PackageBuilder().Record(u"C:\\Clips\\", "x"));
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 2u);
  EXPECT_EQ(
      boxes.seen[0].text,
      QString::fromStdString("Cannot create file \nThe record at offset " + std::to_string(second) +
                             " has a stored name that leaves no file name."));
  EXPECT_EQ(boxes.seen[1].text,
            "Cannot create file \nThe record at offset 0 has a stored name that leaves no file "
            "name.");
}

// A package reached through a system folder (/dev/stdin, /proc/self/fd/N)
// has no folder of its own: the window refuses to write there.
TEST_F(FrmMainTest, RefusesASystemFolderAsOutput) {
  const BoxWatcher boxes;
  Choose("held.cil", PackageBuilder().Record(u"held.wmf", "h"));
  std::FILE* const held = std::fopen((folder / "held.cil").c_str(), "rb");
  ASSERT_NE(held, nullptr);
  const std::string viaProc = "/proc/self/fd/" + std::to_string(fileno(held));
  window.ExtractOnceShown(viaProc);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen.empty(); }));
  std::fclose(held);
  EXPECT_EQ(boxes.seen[0].text,
            "Cannot write the files into /proc/self/fd: it is a system folder, not one of yours. "
            "Copy the package into a folder of your own first.");
  EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
  EXPECT_EQ(FilesIn(folder.Path()).size(), 1u);  // the package alone
}

// The error icon is drawn for the box's screen: at twice the density (the
// test run with QT_SCALE_FACTOR=2) with twice the pixels, not the icon for
// normal screens scaled up.
TEST_F(FrmMainTest, ErrorIconMatchesTheScreenDensity) {
  const BoxWatcher boxes;
  chosen = ToQString(folder / "missing.cil");
  ClickStart();
  ASSERT_EQ(boxes.seen.size(), 1u);
  const BoxWatcher::Box& box = boxes.seen[0];
  const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
  EXPECT_EQ(box.pixelRatio, scale.toDouble());
  const QIcon styleIcon = window.style()->standardIcon(QStyle::SP_MessageBoxCritical);
  const QSize size = styleIcon.actualSize(
      QSize(1, 1) * window.style()->pixelMetric(QStyle::PM_MessageBoxIconSize));
  EXPECT_EQ(box.iconPixmap.devicePixelRatio(), box.pixelRatio);
  EXPECT_EQ(box.iconPixmap.size(), size * box.pixelRatio);
  if (box.pixelRatio > 1) {
    const QImage blocky = styleIcon.pixmap(size, 1.0).toImage().scaled(size * box.pixelRatio);
    EXPECT_NE(box.iconPixmap.toImage().convertToFormat(blocky.format()), blocky);
  }
}

}  // namespace
