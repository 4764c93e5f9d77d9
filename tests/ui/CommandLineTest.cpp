// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace {

using Request = CommandLine::Request;

// `arguments` starts with the program name, and `package` is the path the parse should yield; an
// empty `text` means no message is expected.
struct CommandLineCase {
  QStringList arguments;
  Request request;
  std::optional<QString> package;
  QString text;  // the usage error, or a line the help must hold

  // gtest prints a case as its joined arguments, so a failure shows the command line.
  friend void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.arguments.join(' ').toStdString();
  }
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, TellsARunFromHelpVersionAndMistakes) {
  const CommandLine parsed = ParseCommandLine(GetParam().arguments);
  EXPECT_EQ(parsed.request, GetParam().request);
  EXPECT_EQ(parsed.package, GetParam().package);
  // Help text is long, so only the presence of one line is checked; every other request must match
  // its message exactly.
  if (GetParam().request == Request::Help) {
    EXPECT_TRUE(parsed.text.contains(GetParam().text)) << parsed.text.toStdString();
  } else {
    EXPECT_EQ(parsed.text, GetParam().text);
  }
}

// "--" ends the options, so "-dash.cil" is taken as a package; "-h a.cil" still gives Help without
// a package; "-platform xcb" is refused with each letter listed as its own option.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    ::testing::Values(
        CommandLineCase{{"korvalin"}, Request::Run, std::nullopt, ""},
        CommandLineCase{{"korvalin", "/p/kopí karty.cil"}, Request::Run, "/p/kopí karty.cil", ""},
        CommandLineCase{{"korvalin", "--", "-dash.cil"}, Request::Run, "-dash.cil", ""},
        CommandLineCase{{"korvalin", "--version"}, Request::Version, std::nullopt, ""},
        CommandLineCase{{"korvalin", "-v"}, Request::Version, std::nullopt, ""},
        CommandLineCase{{"korvalin", "--help"},
                        Request::Help,
                        std::nullopt,
                        "Usage: korvalin [options] [PACKAGE]"},
        CommandLineCase{{"korvalin", "-h", "a.cil"}, Request::Help, std::nullopt, "--version"},
        CommandLineCase{{"korvalin", "--help-all"},
                        Request::UsageError,
                        std::nullopt,
                        "Unknown option 'help-all'."},
        CommandLineCase{{"korvalin", "-platform", "xcb"},
                        Request::UsageError,
                        std::nullopt,
                        "Unknown options: p, l, a, t, f, o, r, m."},
        CommandLineCase{{"korvalin", "a.cil", "b.cil"},
                        Request::UsageError,
                        std::nullopt,
                        "Only one package can be given."}));

}  // namespace
