// SPDX-License-Identifier: MIT
#include "TApplication.h"

#include <QIcon>
#include <QSettings>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "CommandLine.h"
#include "FocusCueStyle.h"
#include "MessageBoxes.h"
#include "Utf8Path.h"

namespace {

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments.append(QString::fromLocal8Bit(argv[i]));
  }
  return arguments;
}

// The program keeps no settings and no history. Qt's file dialog saves its
// own (last folder, history) into the user's settings when it closes; a path
// under a plain file cannot become a folder, so those writes go nowhere and
// the user's home stays as it was.
void KeepQtSettingsOutOfHome() {
  const QString nowhere = QStringLiteral("/dev/null");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

// Whether the session is one for which Qt would start GTK for its theme
// (the desktops Qt itself counts as GTK-based).
bool IsGtkSession() {
  static const QStringList kGtkDesktops{QStringLiteral("GNOME"), QStringLiteral("X-Cinnamon"),
                                        QStringLiteral("Unity"), QStringLiteral("MATE"),
                                        QStringLiteral("XFCE"),  QStringLiteral("LXDE")};
  QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
  if (desktops.isEmpty()) {
    desktops = qEnvironmentVariable("DESKTOP_SESSION");
  }
  for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    if (kGtkDesktops.contains(desktop, Qt::CaseInsensitive)) {
      return true;
    }
  }
  return false;
}

// Starting GTK writes into the user's home (dconf's cache, GTK's settings
// folder), although the window and its dialog are Qt's own. On desktops
// where Qt would start it for the system's colours and fonts, the window
// keeps Qt's own instead.
void KeepGtkOutOfHome() {
  if (IsGtkSession()) {
    QGuiApplication::setDesktopSettingsAware(false);
  }
}

// Without a session bus, the bus library that Qt uses (for accessibility,
// the desktop's theme and more) starts one of its own for the X display:
// a daemon that outlives the program, its address kept in the user's home.
// The program does without instead. A bus the session has is used as ever.
void StartNoSessionBus() {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  }
}

// While the application starts: Qt ends the program with an abort when it
// finds no display, which reads as a crash. Say why instead, and exit 1.
void ReportStartFailure(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    std::fputs((qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toLocal8Bit(),
               stderr);
    return;
  }
  if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    std::fputs(
        "korvalin: no display to show the window on: neither DISPLAY nor WAYLAND_DISPLAY "
        "is set\n",
        stderr);
  } else {
    // Qt's own reasons are on the lines before; its last word advises
    // reinstalling, which does not help.
    std::fputs("korvalin: the window cannot be shown: the display could not be opened\n", stderr);
  }
  std::fflush(stderr);
  std::_Exit(1);
}

// What must be settled before QApplication exists.
int& BeforeQt(int& argc) {
  KeepGtkOutOfHome();
  StartNoSessionBus();
  qInstallMessageHandler(ReportStartFailure);
  return argc;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : QApplication(BeforeQt(argc), argv), argc_(argc), argv_(argv) {
  qInstallMessageHandler(nullptr);  // Qt's own again, now that the display is open
  setStyle(new FocusCueStyle);
  // No display name: Qt would append it to every window title.
  setApplicationName(QStringLiteral("korvalin"));
  setApplicationVersion(QStringLiteral(KORVALIN_VERSION));
  setDesktopFileName(QStringLiteral("io.github.korvalin.Korvalin"));
  // Resources in a static library are linked in only when named.
  Q_INIT_RESOURCE(korvalin_icon);
  setWindowIcon(QIcon(QStringLiteral(":/icons/korvalin.svg")));
  KeepQtSettingsOutOfHome();
}

std::optional<int> TApplication::HandleInformationArguments(int argc, char** argv) {
  const CommandLine commandLine = ParseCommandLine(ArgumentsOf(argc, argv));
  switch (commandLine.request) {
    case CommandLine::Request::Help:
      std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
      return 0;
    case CommandLine::Request::Version:
      std::fputs("korvalin " KORVALIN_VERSION "\n", stdout);
      return 0;
    case CommandLine::Request::UsageError:
      std::fprintf(stderr, "korvalin: %s\nTry 'korvalin --help' for more information.\n",
                   commandLine.text.toLocal8Bit().constData());
      return 2;
    case CommandLine::Request::Run:
      break;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> TApplication::PackageArgument() const {
  const std::optional<QString> package = ParseCommandLine(arguments()).package;
  if (!package) {
    return std::nullopt;
  }
  // The name's own bytes, which need not be UTF-8 (a name copied from an old
  // disc in its code page): text made of them has lost what is not.
  for (int i = 1; i < argc_; ++i) {
    if (QString::fromLocal8Bit(argv_[i]) == *package) {
      return std::filesystem::path(argv_[i]);
    }
  }
  return korvalin::PathFromUtf8(package->toStdString());
}

void TApplication::HandleEvent(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowErrorBox(error);
  }
  return true;
}
