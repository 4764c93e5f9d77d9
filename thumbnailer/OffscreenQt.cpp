// SPDX-License-Identifier: MIT
#include "OffscreenQt.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "ThumbnailLimits.h"

namespace korvalin::thumbnailer {
namespace {

// Qt's warnings (an SVG element it skips, a font it lacks) say nothing a
// file manager can use. A fatal one ends the program with one line.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "korvalin-thumbnailer: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1);
  }
}

// Qt looks into the session's runtime folder as it starts and, when the
// session names none (XDG_RUNTIME_DIR), makes one of its own under TMPDIR,
// which would outlive the program. The thumbnailer uses no temporary
// folder, so a TMPDIR under which no folder can be made is harmless, and
// keeps Qt from making one.
void KeepQtFromMakingARuntimeFolder() {
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    qputenv("TMPDIR", "/dev/null");
  }
}

}  // namespace

void PrepareOffscreenQt() {
  KeepQtFromMakingARuntimeFolder();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Settings from the desktop would start its theme's libraries, which may
  // keep caches in the user's home.
  QGuiApplication::setDesktopSettingsAware(false);
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
  qInstallMessageHandler(QuietMessages);
}

void LimitImageMemory() { QImageReader::setAllocationLimit(kImageAllocationMiB); }

}  // namespace korvalin::thumbnailer
