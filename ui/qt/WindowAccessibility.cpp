// SPDX-License-Identifier: MIT
#include "WindowAccessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "frmMainUnit.h"

namespace {

// Qt gives a plain widget the role of a client area, even as a top-level
// window; the main window is a window, with its caption as its name.
QAccessibleInterface* MainWindowAccessible(const QString& /*className*/, QObject* object) {
  if (auto* window = qobject_cast<TfrmMain*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

void InstallWindowAccessibility() { QAccessible::installFactory(MainWindowAccessible); }
