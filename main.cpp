// SPDX-License-Identifier: MIT
// Korvalin: writes out the files embedded in a clip-gallery package.
#include "StopSignals.h"
#include "TApplication.h"
#include "frmMainUnit.h"

int main(int argc, char** argv) {
  // --help, --version and usage errors need no display.
  if (const std::optional<int> exitCode = TApplication::HandleInformationArguments(argc, argv)) {
    return *exitCode;
  }
  // Before the application, whose threads then leave the stop signals to it.
  StopSignals stopSignals;
  TApplication application(argc, argv);
  TfrmMain frmMain;
  stopSignals.Serve(frmMain);
  frmMain.show();
  if (const std::optional<std::filesystem::path> package = application.PackageArgument()) {
    frmMain.ExtractOnceShown(*package);  // the same run as dropping the package on the window
  }
  return TApplication::exec();
}
