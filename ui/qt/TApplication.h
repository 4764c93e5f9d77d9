// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <filesystem>
#include <functional>
#include <optional>

// The application object. Errors that leave an event handler end here, in
// one place, and are shown in the standard error box; the window stays
// usable.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  // Answers --help, --version and a usage error on the terminal, before any
  // display is opened; returns the exit code then, or nothing for a run.
  static std::optional<int> HandleInformationArguments(int argc, char** argv);

  // The package named on the command line, if one was.
  std::optional<std::filesystem::path> PackageArgument() const;

  // Runs an event handler and shows the error that leaves it. Handlers go
  // through here so that no exception unwinds through Qt's own code, which
  // is not built to pass them on.
  static void HandleEvent(const std::function<void()>& handler);

  // The last resort for an error that a handler let through all the same.
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  // The arguments as Qt left them, their bytes as the system gave them.
  int& argc_;
  char** argv_;
};
