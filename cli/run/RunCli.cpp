// SPDX-License-Identifier: MIT
#include "RunCli.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "OpenWithSystem.h"
#include "OrderedOutput.h"
#include "OutputPlace.h"
#include "PackageSources.h"
#include "ParseArguments.h"
#include "PathIdentity.h"
#include "Printable.h"
#include "RunInterrupted.h"
#include "RunPackage.h"
#include "StopSignalWatch.h"
#include "TerminalProgress.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

constexpr int kFailed = 1;

// What the run of every package came to: whether all succeeded, and the
// gallery page each wrote, in package order.
struct RunOutcome {
  bool allSucceeded = false;
  std::vector<std::optional<std::filesystem::path>> galleryPages;
};

// Runs every package, `jobs` at a time.
RunOutcome RunAll(const std::vector<PackageSource>& sources, const CliOptions& options,
                  unsigned jobs, OrderedOutput& output,
                  const TerminalProgress::Columns& progressColumns) {
  std::atomic<std::size_t> next = 0;
  std::atomic<bool> allSucceeded = true;
  // Each package's own element, written by the one thread that runs it.
  std::vector<std::optional<std::filesystem::path>> galleryPages(sources.size());
  // What a package's run does not handle itself ends the whole run; it is
  // carried out of the helper threads and thrown again here.
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t i = next++; i < sources.size(); i = next++) {
        if (options.stop != nullptr && options.stop->load()) {
          break;  // asked to stop: no package starts after that
        }
        PackageOutcome outcome = RunPackage(sources[i], options, output, i, progressColumns);
        if (!outcome.succeeded) {
          allSucceeded = false;
        }
        galleryPages[i] = std::move(outcome.galleryPage);
        output.Close(i);
      }
    } catch (...) {
      next = sources.size();
      const std::scoped_lock lock(failureMutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::jthread> helpers;
  for (unsigned i = 1; i < jobs; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there are do all the packages
    }
  }
  work();
  helpers.clear();  // joins them
  if (failure) {
    std::rethrow_exception(failure);
  }
  return {allSucceeded, std::move(galleryPages)};
}

// Opens each page with the system's program for it, until asked to stop;
// returns whether all could be opened.
bool OpenPages(const std::vector<std::optional<std::filesystem::path>>& pages,
               const std::atomic<bool>& stop) {
  bool allOpened = true;
  for (const auto& page : pages) {
    if (stop) {
      break;
    }
    if (!page) {
      continue;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*page, error);
    const std::optional<std::string> failure =
        error ? std::optional(error.message()) : OpenWithSystem(absolute);
    if (failure && !stop) {  // an opener ended by the interrupt is no failure of its own
      std::fprintf(stderr, "korvalin-cli: cannot open %s: %s\n",
                   Printable(Utf8FromPath(*page)).c_str(), Printable(*failure).c_str());
      allOpened = false;
    }
  }
  return allOpened;
}

}  // namespace

int RunCli(const CommandLine& commandLine, const Terminal& terminal) {
  const auto parsed = ParseArguments(commandLine);
  if (const int* exitCode = std::get_if<int>(&parsed)) {
    return *exitCode;
  }
  const CliOptions& options = std::get<CliOptions>(parsed);
  if (options.mode == Mode::toStdout && !options.force && terminal.outputIsTerminal) {
    return UsageError("--to-stdout: standard output is a terminal; give -f to write there anyway");
  }

  std::vector<std::string> searchErrors;
  std::vector<PackageSource> sources = FindPackages(options, searchErrors);
  if (options.mode == Mode::extract && options.subfolders) {
    NumberNamesakes(sources, options);
  }
  for (const std::string& error : searchErrors) {
    std::fprintf(stderr, "korvalin-cli: %s\n", Printable(error).c_str());
  }

  // The data of -p comes in package order, so one package at a time.
  const unsigned jobs = options.mode == Mode::toStdout
                            ? 1
                            : static_cast<unsigned>(std::min<std::size_t>(
                                  options.jobs, std::max<std::size_t>(sources.size(), 1)));
  // One bar at a time, and none among lines that report each record.
  const bool showProgress = jobs == 1 && options.mode == Mode::extract && !options.quiet &&
                            !options.verbose && options.format == Format::text &&
                            terminal.errorIsTerminal;

  // Made before the helper threads start, which inherit its blocked signals.
  std::optional<StopSignalWatch> watch;
  try {
    watch.emplace();
  } catch (const std::system_error& error) {
    // Without it, an interrupt would leave a file half written.
    std::fprintf(stderr, "korvalin-cli: cannot start: %s\n", error.what());
    return kFailed;
  }
  const StopSignalWatch& interrupts = *watch;
  CliOptions runOptions = options;
  runOptions.stop = &interrupts.Requested();
  runOptions.plainProgress = !terminal.cursorMoves;
  runOptions.severalPackages = sources.size() > 1;
  // No record replaces a package of the run, and nothing the run prints
  // lands in one, whatever the mode.
  runOptions.packagesOfTheRun = std::make_shared<const FileSet>(IdentitiesOf(sources));
  if (const auto out = IdentityOfStandardOutput();
      out && runOptions.packagesOfTheRun->Contains(*out)) {
    std::fprintf(stderr,
                 "korvalin-cli: standard output is a package of this run: nothing is written "
                 "into it\n");
    return kFailed;
  }

  OrderedOutput output(stdout, stderr, sources.size());
  RunOutcome outcome;
  try {
    outcome = RunAll(sources, runOptions, jobs, output,
                     showProgress ? terminal.columns : TerminalProgress::Columns());
  } catch (const RunInterrupted&) {
    // The run removed its unfinished file; what it finished stays.
  } catch (const std::exception& error) {
    // Not a package's failure, such as memory running out: stop here.
    std::fflush(stdout);
    std::fprintf(stderr, "korvalin-cli: %s\n", Printable(error.what()).c_str());
    return kFailed;
  }
  const auto interrupted = [&interrupts] {
    std::fflush(stdout);
    std::fprintf(stderr, "korvalin-cli: interrupted by %s\n", interrupts.SignalName());
    return interrupts.ExitStatus();
  };
  if (interrupts.Requested()) {
    return interrupted();
  }
  if (const auto error = output.OutError()) {
    ReportWriteError(*error);
    return kFailed;
  }
  std::fflush(stdout);  // the run's own lines before anything the opened program prints
  const bool allOpened =
      !options.openGallery || OpenPages(outcome.galleryPages, interrupts.Requested());
  if (interrupts.Requested()) {
    return interrupted();  // while a page was being opened: the files are all there
  }
  return outcome.allSucceeded && searchErrors.empty() && allOpened ? 0 : kFailed;
}

}  // namespace korvalin::cli
