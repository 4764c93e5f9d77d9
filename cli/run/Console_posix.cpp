// SPDX-License-Identifier: MIT
// The terminal and the entry point on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

#include "CommandLine.h"
#include "RunCli.h"

namespace korvalin::cli {
namespace {

enum class StandardStream { input, output, error };

int Descriptor(StandardStream stream) {
  switch (stream) {
    case StandardStream::input:
      return STDIN_FILENO;
    case StandardStream::output:
      return STDOUT_FILENO;
    case StandardStream::error:
      break;
  }
  return STDERR_FILENO;
}

// A standard descriptor that the caller closed would be handed out by the
// next open, so that a report could land in an extracted file. Hold each
// place with /dev/null: standard output read-only, so that writing to it
// still fails and is reported.
void HoldClosedStandardDescriptors() {
  const int modes[] = {O_RDONLY, O_RDONLY, O_WRONLY};
  for (int fd = 0; fd < 3; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) {
      const int opened = ::open("/dev/null", modes[fd]);
      if (opened != -1 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
}

bool IsTerminal(StandardStream stream) { return ::isatty(Descriptor(stream)) == 1; }

// A terminal that says it is dumb takes no cursor movement.
bool CursorMoves() {
  const char* term = std::getenv("TERM");
  return term == nullptr || std::string_view(term) != "dumb";
}

std::optional<int> TerminalColumns() {
  winsize size{};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return size.ws_col;
}

}  // namespace
}  // namespace korvalin::cli

int main(int argc, char** argv) {
  korvalin::cli::HoldClosedStandardDescriptors();
  // A reader that goes away must not kill the program in the middle of
  // writing a file in another thread: the write to stdout fails instead,
  // and the run stops between files.
  std::signal(SIGPIPE, SIG_IGN);
  // A limit on file size must not kill it either: the write that would pass
  // it fails with EFBIG, reported like a full disk, and the temporary file
  // goes.
  std::signal(SIGXFSZ, SIG_IGN);
  korvalin::cli::CommandLine commandLine;
  for (int i = 0; i < argc; ++i) {
    commandLine.Add(argv[i], std::filesystem::path(argv[i]));
  }
  const korvalin::cli::Terminal terminal{
      korvalin::cli::IsTerminal(korvalin::cli::StandardStream::output),
      korvalin::cli::IsTerminal(korvalin::cli::StandardStream::error),
      korvalin::cli::TerminalColumns, korvalin::cli::CursorMoves()};
  return korvalin::cli::RunCli(commandLine, terminal);
}
