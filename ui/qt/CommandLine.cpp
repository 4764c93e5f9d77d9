// SPDX-License-Identifier: MIT
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

CommandLine ParseCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Writes out the files embedded in a clip-gallery package, next to the "
                     "package. With PACKAGE, the window opens and extracts it at once."));
  // Not addHelpOption(): its --help-all lists Qt's own options, which the
  // program does not take.
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Displays this help."));
  parser.addOption(help);
  const QCommandLineOption version = parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("PACKAGE"),
                               QStringLiteral("the package (*.cil) to extract"),
                               QStringLiteral("[PACKAGE]"));

  CommandLine result;
  if (!parser.parse(arguments)) {
    result.request = CommandLine::Request::UsageError;
    result.text = parser.errorText();
  } else if (parser.isSet(help)) {
    result.request = CommandLine::Request::Help;
    // The program's own name, not the path it was started by (nor Qt's
    // placeholder, without an application object).
    result.text = parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                                            QStringLiteral("Usage: korvalin"));
  } else if (parser.isSet(version)) {
    result.request = CommandLine::Request::Version;
  } else if (parser.positionalArguments().size() > 1) {
    result.request = CommandLine::Request::UsageError;
    result.text = QStringLiteral("Only one package can be given.");
  } else if (!parser.positionalArguments().isEmpty()) {
    result.package = parser.positionalArguments().front();
  }
  return result;
}
