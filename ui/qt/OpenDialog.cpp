// SPDX-License-Identifier: MIT
#include "OpenDialog.h"

#include <QDir>
#include <QFileDialog>

#include "MessageBoxes.h"
#include "WindowTexts.h"

std::optional<QString> TOpenDialog::Execute(QWidget* parent) const {
  // Qt's own dialog, never the desktop's: it accepts a typed name that does
  // not exist, and it keeps no recent-files list or history outside the
  // program (the application points Qt's settings nowhere).
  // It opens in the current folder, which is the last package's (see
  // TfrmMain::btStartClick).
  QFileDialog dialog(parent, FromUtf8(korvalin::ui::kOpenDialogTitle), QDir::currentPath());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(FromUtf8(korvalin::ui::kPackageFilterName) + QStringLiteral(" (") +
                       FromUtf8(korvalin::ui::kPackagePattern) + QLatin1Char(')'));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().front();
}
