// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for: `korvalin [PACKAGE]`, or help, or the
// version. Parsed without an application object, so that none of these needs
// a display.
struct CommandLine {
  enum class Request { Run, Help, Version, UsageError };

  Request request = Request::Run;
  std::optional<QString> package;  // with Request::Run
  QString text;                    // the help text, or the usage error
};

CommandLine ParseCommandLine(const QStringList& arguments);
