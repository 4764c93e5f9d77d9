// korvalin-cli: writes out the files embedded in clip-gallery packages.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "Utf8Path.h"
#endif

#include "CliOptions.h"
#include "Interrupt.h"
#include "Report.h"
#include "RunInterrupted.h"
#include "RunPackage.h"

namespace {

// Exit status 1 means at least one package failed; 2 means the command line could not be parsed.
constexpr int kPackageFailed = 1;
constexpr int kUsageError = 2;

}  // namespace

int RunCli(int argc, char** argv) {
  using korvalin::OnConflict;
  using korvalin::cli::Format;
  using korvalin::cli::Mode;

  korvalin::cli::CliOptions options;
  CLI::App app{"Writes out the files embedded in clip-gallery packages (*.cil).", "korvalin-cli"};
  // At least one package must be given.
  app.add_option("PACKAGE", options.packages, "Packages to extract, each on its own")->required();
  app.add_option("-o,--output", options.outputFolder,
                 "Write into DIR (created if missing) instead of the package's folder")
      ->option_text("DIR");
  app.add_flag_callback(
      "-l,--list", [&] { options.mode = Mode::list; },
      "List the records (offset, data size, stored name, output name); "
      "write nothing");
  app.add_flag_callback(
      "--json", [&] { options.format = Format::json; },
      "Print JSON Lines: one object per record, then one per package");
  const std::map<std::string, OnConflict> conflictChoices{{"overwrite", OnConflict::overwrite},
                                                          {"skip", OnConflict::skip},
                                                          {"rename", OnConflict::rename}};
  // The word is matched in any letter case and mapped to its OnConflict value; any other word is a
  // parse error.
  app.add_option("--on-conflict", options.onConflict,
                 "When a file of the same name exists: replace it (default), keep it and skip "
                 "the record, or write the record as \"name (1).ext\"")
      ->transform(CLI::CheckedTransformer(conflictChoices, CLI::ignore_case));
  app.add_flag("-q,--quiet", options.quiet, "No progress bar and no \"Done.\" lines");
  app.set_version_flag("--version", KORVALIN_VERSION);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // app.exit prints the help, version or error message. It returns 0 for --help and --version,
    // which then exit with 0, and any other parse error exits with kUsageError.
    return app.exit(error) == 0 ? 0 : kUsageError;
  }

  // The watch is installed only after a successful parse. options.stop points into it, so it must
  // outlive every package run below.
  const korvalin::cli::InterruptWatch interrupts;
  options.stop = &interrupts.Requested();
  korvalin::cli::Report report(stdout, options.format, options.quiet);
  int status = 0;
  try {
    for (const std::string& package : options.packages) {
      // Checked before each package, so no new package starts once a stop is requested.
      if (interrupts.Requested()) {
        break;
      }
      // A failed package does not stop the ones after it; status only remembers that one failed.
      if (!korvalin::cli::RunPackage(package, options, report)) {
        status = kPackageFailed;
      }
    }
  } catch (const korvalin::RunInterrupted&) {
    // The run removed its unfinished file; what it finished stays.
  }
  // An interruption decides the exit status over any failure. Standard output is flushed first so
  // its lines come out before the message on standard error.
  if (interrupts.Requested()) {
    std::fflush(stdout);
    std::fprintf(stderr, "korvalin-cli: interrupted by %s\n", interrupts.SignalName());
    return interrupts.ExitStatus();
  }
  return status;
}

#ifdef _WIN32
// The arguments arrive as UTF-16; everything inside works on UTF-8.
int wmain(int argc, wchar_t** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  // Lines end in "\n" alone, as JSON Lines and scripts expect.
  _setmode(_fileno(stdout), _O_BINARY);
  // Standard error gets binary mode too, so its lines also end in "\n" alone.
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    // Each UTF-16 argument becomes UTF-8 by way of a path.
    arguments.push_back(korvalin::Utf8FromPath(std::filesystem::path(argv[i])));
  }
  std::vector<char*> pointers;
  for (std::string& argument : arguments) {
    // The pointers stay valid because `arguments` is not changed after this loop; the trailing
    // null ends the list as in a C argv.
    pointers.push_back(argument.data());
  }
  pointers.push_back(nullptr);
  return RunCli(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return RunCli(argc, argv); }
#endif
