// SPDX-License-Identifier: MIT
#include "ParseArguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>

#include "OrderedOutput.h"
#include "Printable.h"

namespace korvalin::cli {
namespace {

// Written by hand so that it fits 80 columns and says what a user needs.
constexpr char kHelp[] =
    R"HELP(Usage: korvalin-cli [options] PACKAGE...
Writes out the files embedded in clip-gallery packages (*.cil), next to each
package unless -o says otherwise. PACKAGE may be "-" for standard input.

  -o, --output DIR          write into DIR (created only when something is
                            written)
  -d, --subfolders          write each package into OUTPUT/<package name
                            without .cil>/
  -r, --recursive           PACKAGE arguments may be folders: find *.cil
                            (any case) under them
  -l, --list                list the records (offset, size, type, name) and
                            a totals line; write nothing
      --json                JSON Lines on stdout: the records, or the written
                            files with SHA-256; then one summary per package
  -i, --include GLOB        only records whose output name matches GLOB
                            (repeatable, case-insensitive)
  -x, --exclude GLOB        leave out records whose output name matches GLOB
                            (repeatable, case-insensitive)
  -p, --to-stdout           write the selected records' data to stdout,
                            nothing else
  -f, --force               with -p, write to stdout even when it is a
                            terminal
  -v, --verbose             one line per written file: "written: NAME (SIZE)"
      --on-conflict MODE    when a file of the same name exists: overwrite
                            (default), skip, or rename to "name (1).ext"
      --max-output-ratio N  stop a run that would write more than N times the
                            package's size (default 100; 0 = none)
  -j, --jobs N              extract N packages at once (default 1)
      --convert svg         also write NAME.svg beside each WMF or EMF file
                            written; with -p, the SVG instead of its data
      --gallery             write an HTML page showing the package's pictures
                            (index.html with -d, else PACKAGE.html beside
                            the files); implies --convert svg
      --open                with --gallery, open each page written with the
                            system's program for it once the run succeeded
  -q, --quiet               no progress bar, "Done." or "Converted" lines
  -h, --help                print this help and exit
      --version             print the version and exit

Exit status: 0 all packages succeeded, 1 a package failed (the others still
run), stdout could not be written or --open could not open a page, 2 usage
error, 129/130/143 interrupted.
)HELP";

// The version text ends in a newline because PrintInformation writes it unchanged;
// KORVALIN_VERSION must expand to a string literal to be pasted between the two pieces.
constexpr char kVersion[] = "korvalin-cli " KORVALIN_VERSION "\n";

// Matching is exact and case-sensitive: "Skip" gives nothing, which ParseArguments turns into a
// usage error quoting the text.
std::optional<OnConflict> ConflictPolicy(const std::string& name) {
  const std::map<std::string, OnConflict> policies{{"overwrite", OnConflict::overwrite},
                                                   {"skip", OnConflict::skip},
                                                   {"rename", OnConflict::rename}};
  const auto found = policies.find(name);
  return found == policies.end() ? std::nullopt : std::optional(found->second);
}

// A whole non-negative decimal number, nothing else.
std::optional<std::uint64_t> Count(const std::string& text) {
  // Nineteen digits keep std::stoull from overflowing: the largest, 9999999999999999999, is below
  // 2^64 − 1, and twenty-digit numbers are refused even when they would fit. Checking the digits
  // first keeps out spaces, a sign ("-1" would wrap around) and trailing letters, which stoull
  // would accept or skip. Leading zeros pass: "007" is 7.
  if (text.empty() || text.size() > 19 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stoull(text);
}

// Help and version text on standard output; a failed write is an error
// there as anywhere.
int PrintInformation(const char* text) {
  // errno is cleared so that a value left by an earlier call is not reported; when the failing
  // call sets none, EIO is used. The 1 is the status the help text gives for stdout that could not
  // be written.
  errno = 0;
  if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
    ReportWriteError(std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
    return 1;
  }
  return 0;
}

// The first argument that looks like a long option but names none, with the
// options it could be short for: CLI11 would take it for a package, and say
// that PACKAGE is missing or that an argument was not expected.
std::optional<std::string> UnknownLongOption(const CLI::App& app,
                                             const std::vector<std::string>& arguments) {
  // Every long name of every option the app holds, sorted for the binary search below and so that
  // suggestions come out in alphabetical order.
  std::vector<std::string> known;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      known.push_back("--" + name);
    }
  }
  std::sort(known.begin(), known.end());
  for (const std::string& argument : arguments) {
    if (argument == "--") {
      break;  // packages only from here on
    }
    if (!argument.starts_with("--")) {
      continue;
    }
    // "--jobs=4" is looked up as "--jobs", so a value given with "=" does not make a known option
    // unknown.
    const std::string name = argument.substr(0, argument.find('='));
    if (std::binary_search(known.begin(), known.end(), name)) {
      continue;
    }
    // Every known option the text is a prefix of: "--j" gives "--jobs" and "--json", so the
    // message reads "unknown option --j (did you mean --jobs or --json?)"; with no match it is
    // just "unknown option --j".
    std::vector<std::string> meant;
    std::copy_if(known.begin(), known.end(), std::back_inserter(meant),
                 [&name](const std::string& option) { return option.starts_with(name); });
    std::string message = "unknown option " + name;
    for (std::size_t i = 0; i < meant.size(); ++i) {
      message += i == 0 ? " (did you mean " : i + 1 == meant.size() ? " or " : ", ";
      message += meant[i];
    }
    return meant.empty() ? message : message + "?)";
  }
  return std::nullopt;
}

}  // namespace

// The result is meant to be handed straight back as the exit status, as ParseArguments does at
// each check.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "korvalin-cli: %s\nTry 'korvalin-cli --help'.\n",
               Printable(message).c_str());
  return kUsageError;
}

std::variant<CliOptions, int> ParseArguments(const CommandLine& commandLine) {
  CliOptions options;
  std::vector<std::string> packages;
  std::optional<std::string> output;
  std::string onConflict = "overwrite";
  // Numbers are taken as text and checked by Count after parsing, so a bad value is reported in
  // this program's words with the text as typed.
  std::string maxOutputRatio = std::to_string(OutputLimit::kDefaultRatio);
  std::string jobs = "1";
  bool list = false;
  bool json = false;
  bool toStdout = false;
  std::optional<std::string> convert;

  CLI::App app{"", "korvalin-cli"};
  // With no PACKAGE, CLI11 throws a ParseError, reported below as a usage error.
  app.add_option("PACKAGE", packages)->required();
  app.add_option("-o,--output", output);
  app.add_flag("-d,--subfolders", options.subfolders);
  app.add_flag("-r,--recursive", options.recursive);
  app.add_flag("-l,--list", list);
  app.add_flag("--json", json);
  // One pattern per -i or -x, so that a package name after it stays a package.
  app.add_option("-i,--include", options.include)->allow_extra_args(false);
  app.add_option("-x,--exclude", options.exclude)->allow_extra_args(false);
  app.add_flag("-p,--to-stdout", toStdout);
  app.add_flag("-f,--force", options.force);
  app.add_flag("-v,--verbose", options.verbose);
  app.add_option("--on-conflict", onConflict);
  app.add_option("--max-output-ratio", maxOutputRatio);
  app.add_option("-j,--jobs", jobs);
  // One value per --convert, as for -i and -x, so in "--convert svg a.cil" a.cil stays a package.
  app.add_option("--convert", convert)->allow_extra_args(false);
  app.add_flag("--gallery", options.gallery);
  app.add_flag("--open", options.openGallery);
  app.add_flag("-q,--quiet", options.quiet);
  app.set_version_flag("--version", kVersion);

  // Checked before CLI11 parses, since CLI11 would take "--jbos" for a package and report
  // something unrelated; the check stops at "--", so a package named "--x" after it is left alone.
  if (const auto unknown = UnknownLongOption(app, commandLine.Texts())) {
    return UsageError(*unknown);
  }
  try {
    std::vector<std::string> arguments = commandLine.Texts();
    std::reverse(arguments.begin(), arguments.end());  // as CLI11 takes them
    app.parse(arguments);
  } catch (const CLI::CallForHelp&) {
    return PrintInformation(kHelp);
  } catch (const CLI::CallForVersion&) {
    return PrintInformation(kVersion);
  } catch (const CLI::ParseError& error) {
    return UsageError(error.what());
  }

  // "--output=" or an empty quoted argument gives an empty name.
  if (output && output->empty()) {
    return UsageError("--output: the folder name is empty");
  }
  const std::optional<OnConflict> policy = ConflictPolicy(onConflict);
  if (!policy) {
    return UsageError("--on-conflict: '" + onConflict + "' is none of overwrite, skip, rename");
  }
  const std::optional<std::uint64_t> ratio = Count(maxOutputRatio);
  if (!ratio) {
    return UsageError("--max-output-ratio: '" + maxOutputRatio + "' is not a whole number");
  }
  const std::optional<std::uint64_t> jobCount = Count(jobs);
  // Zero and anything above 256 are refused along with text that is no number; the bound also
  // makes the cast to unsigned below lossless.
  if (!jobCount || *jobCount == 0 || *jobCount > 256) {
    return UsageError("--jobs: '" + jobs + "' is not a number from 1 to 256");
  }
  // Only the first conflicting pair found, in the order of these checks, is reported.
  if (list && toStdout) {
    return UsageError("--list and --to-stdout exclude each other");
  }
  if (toStdout && (json || options.verbose)) {
    return UsageError("--to-stdout writes the data alone: no --json or --verbose with it");
  }
  if (convert && *convert != "svg") {
    return UsageError("--convert: '" + *convert + "' is not a format it writes (only svg)");
  }
  if (list && (convert || options.gallery)) {
    return UsageError("--list writes nothing: no --convert or --gallery with it");
  }
  if (options.openGallery && !options.gallery) {
    return UsageError("--open opens the gallery page: give --gallery with it");
  }
  if (toStdout && options.gallery) {
    return UsageError("--to-stdout writes the data alone: no --gallery with it");
  }
  if (std::count(packages.begin(), packages.end(), "-") > 1) {
    return UsageError("standard input (\"-\") can be read only once");
  }
  // Extraction writes beside each package by default, and standard input has no folder; listing
  // and --to-stdout write no files, so they need no -o.
  if (!output && !list && !toStdout &&
      std::find(packages.begin(), packages.end(), "-") != packages.end()) {
    return UsageError("a package from standard input has no folder: give -o DIR");
  }

  // PathOf gives back the path the system passed for each argument rather than one rebuilt from
  // its UTF-8 text.
  for (const std::string& package : packages) {
    options.packages.push_back(commandLine.PathOf(package));
  }
  if (output) {
    options.outputFolder = commandLine.PathOf(*output);
  }
  // --list and --to-stdout were refused together above, so the order of the tests picks no winner;
  // with neither, the mode is extract.
  options.mode = list ? Mode::list : toStdout ? Mode::toStdout : Mode::extract;
  options.format = json ? Format::json : Format::text;
  options.onConflict = *policy;
  options.outputLimit.ratio = *ratio;
  options.jobs = static_cast<unsigned>(*jobCount);
  // --gallery turns SVG conversion on even without --convert, since its page shows metafiles
  // through their SVG.
  options.convertToSvg = convert.has_value() || options.gallery;
  return options;
}

}  // namespace korvalin::cli
