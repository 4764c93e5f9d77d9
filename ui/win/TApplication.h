// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "CommandLine.h"

// The application object: reads the wide command line, readies the common
// controls and runs the message loop until the main window is closed.
class TApplication {
 public:
  // The code-page strings in argv are not used; the wide command line is.
  TApplication(int argc, char** argv);

  // Answers --help and --version, and refuses wrong arguments, on the
  // terminal the program was started from (or in a box when there is none);
  // returns the exit status then, and nothing when the window should open.
  static std::optional<int> HandleInformationArguments(int argc, char** argv);

  // The package named on the command line, to extract once the window shows.
  std::optional<std::filesystem::path> PackageArgument() const { return commandLine_.package; }

  // Runs the message loop until the main window is gone; returns the exit
  // status.
  static int exec();

  // The application title: the caption of the window and of its boxes.
  static std::wstring Title();

 private:
  CommandLine commandLine_;
};
