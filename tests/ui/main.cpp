// SPDX-License-Identifier: MIT
// The window tests run in the program's own application object.
#include <gtest/gtest.h>

#include "TApplication.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // No display needed: the window is drawn off screen unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  TApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
