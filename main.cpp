// Korvalin: writes out the files embedded in a clip-gallery package.
#include "TApplication.h"
#include "frmMainUnit.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  TfrmMain frmMain;
  frmMain.show();
  return TApplication::exec();
}
