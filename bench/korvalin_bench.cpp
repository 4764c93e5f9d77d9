// SPDX-License-Identifier: MIT
// Times korvalin-cli against tar and cat on generated workloads and prints a
// table of the paired ratios, with the machine it ran on.
//
//   korvalin-bench --cli PATH [--runs N] [--warm] [--cold] [--rows LETTERS]
//                  [--scale F] [--time-limit SECONDS] [--work DIR] [--keep]
//                  [--clip-art DIR]
//
// --runs      pairs of runs per row (default 15)
// --warm      warm page cache (each side runs once untimed first)
// --cold      the input is dropped from the page cache before each run;
//             both tables when neither or both are given
// --rows      the rows to run, e.g. "abc" (default all: abcdefg)
// --scale     scales every workload's size (the test suite runs it tiny)
// --time-limit  a korvalin-cli run that takes longer is stopped, and its row
//             shows the lower bound (default 30)
// --keep      leaves the generated packages in the work folder, for profiling
// --clip-art  the folder of real pictures that row (g) packs (default
//             Debian's openclipart-png: /usr/share/openclipart/png); the row
//             is skipped, with a message, when there is none
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Machine.h"
#include "PairedRuns.h"
#include "SpeedTable.h"
#include "Workloads.h"

namespace fs = std::filesystem;
using korvalin::bench::Side;

namespace {

// Settings parsed from the command line, with the defaults the usage text lists. The work folder
// defaults to the system's temporary folder. Warm and cold both start false, and Parse turns both
// on when neither is given.
struct Arguments {
  std::string cli;
  int pairs = 15;
  bool warm = false;
  bool cold = false;
  std::string rows = "abcdefg";
  double scale = 1;
  int timeLimit = 30;
  fs::path work = fs::temp_directory_path();
  bool keep = false;
  fs::path clipArt = "/usr/share/openclipart/png";
};

// Reads argv once, left to right. The value lambda takes the next argument by advancing i, so an
// option's value is never read as an option itself. It throws invalid_argument for a missing
// value, an unknown option or no --cli. Non-numeric values make stoi or stod throw, and main
// catches that as a usage error too.
Arguments Parse(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const auto value = [&] {
      if (i + 1 >= argc) {
        throw std::invalid_argument(option + " needs a value");
      }
      return std::string(argv[++i]);
    };
    if (option == "--cli") {
      arguments.cli = value();
    } else if (option == "--runs") {
      // Clamped to at least one pair, so "--runs 0" or "--runs -3" run one pair.
      arguments.pairs = std::max(1, std::stoi(value()));
    } else if (option == "--warm") {
      arguments.warm = true;
    } else if (option == "--cold") {
      arguments.cold = true;
    } else if (option == "--rows") {
      arguments.rows = value();
    } else if (option == "--scale") {
      arguments.scale = std::stod(value());
    } else if (option == "--time-limit") {
      // Also clamped to one second or more, so a row is never stopped at once.
      arguments.timeLimit = std::max(1, std::stoi(value()));
    } else if (option == "--work") {
      arguments.work = value();
    } else if (option == "--keep") {
      arguments.keep = true;
    } else if (option == "--clip-art") {
      arguments.clipArt = value();
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  }
  if (arguments.cli.empty()) {
    throw std::invalid_argument("--cli PATH is required");
  }
  // Neither flag means both tables, warm first.
  if (!arguments.warm && !arguments.cold) {
    arguments.warm = arguments.cold = true;
  }
  return arguments;
}

// One table row. The warm text is printed as it stands in the warm table, and in the cold table
// its target is replaced by coldTarget. The korvalin and reference sides are timed in alternating
// pairs.
struct Row {
  char letter;
  korvalin::bench::RowText warm;
  std::string coldTarget;
  Side korvalin;
  Side reference;
};

// Rounds value times scale to the nearest whole number, but never below least. For example,
// Scaled(10000, 0.001, 1) gives 10, and Scaled(10000, 0.00001, 1) rounds 0.1 to 0 and so gives 1.
std::size_t Scaled(double value, double scale, std::size_t least) {
  return std::max(least, static_cast<std::size_t>(std::llround(value * scale)));
}

// Generates the selected workloads and describes each row.
std::vector<Row> MakeRows(const Arguments& arguments, korvalin::bench::Workloads& workloads) {
  using korvalin::bench::Mebibytes;
  using korvalin::bench::Megabytes;
  using korvalin::bench::WithThousands;
  // A row runs when its letter appears anywhere in --rows. Other letters are ignored, and a
  // repeated letter still gives one row.
  const auto has = [&](char letter) { return arguments.rows.find(letter) != std::string::npos; };
  // Builds korvalin-cli's command as: cli -q -o OUTPUT, then any extra options, then the package
  // last. The package path also goes into the Side as its second field.
  const auto extract = [&](const fs::path& package, std::vector<std::string> extra = {}) {
    return Side{[cli = arguments.cli, package, extra](const fs::path& output) {
                  std::vector<std::string> command{cli, "-q", "-o", output.string()};
                  command.insert(command.end(), extra.begin(), extra.end());
                  command.push_back(package.string());
                  return command;
                },
                package};
  };
  // Extracts the tar into the run's own output folder.
  const auto untar = [](const fs::path& tar) {
    return Side{
        [tar](const fs::path& output) {
          return std::vector<std::string>{"tar", "-xf", tar.string(), "-C", output.string()};
        },
        tar};
  };
  // Replaces a member already extracted by truncating the file and writing
  // it again, in place.
  const auto untarInPlace = [](const fs::path& tar) {
    return Side{[tar](const fs::path& output) {
                  return std::vector<std::string>{"tar",        "--overwrite", "-xf",
                                                  tar.string(), "-C",          output.string()};
                },
                tar};
  };
  // Ignores the output folder: it only reads the file to its standard output, a floor for reading
  // the same bytes.
  const auto cat = [](const fs::path& file) {
    return Side{[file](const fs::path&) {
                  return std::vector<std::string>{"cat", file.string()};
                },
                file};
  };
  const double scale = arguments.scale;
  std::vector<Row> rows;

  // A fixed seed, so every run packs the same sizes. Sizes are drawn uniformly in log space, so
  // there are about as many records of 256 B to 1 KiB as of 16 to 64 KiB. Truncation keeps each
  // size within 256 to 65535 bytes.
  if (has('a')) {
    std::mt19937 random(7);
    std::vector<std::size_t> sizes(Scaled(10000, scale, 1));
    std::uniform_real_distribution<double> logSize(std::log(256.0), std::log(65536.0));
    double total = 0;
    for (auto& size : sizes) {
      size = static_cast<std::size_t>(std::exp(logSize(random)));
      total += static_cast<double>(size);
    }
    workloads.ClipArt("a", sizes);
    rows.push_back(
        {'a',
         {"(a) " + WithThousands(sizes.size()) + " records, 256 B to 64 KiB, " + Megabytes(total),
          "`tar -xf`", "at most 0.7x"},
         "at most 1.0x",
         extract(workloads.Package("a")),
         untar(workloads.Tar("a"))});
  }
  if (has('b')) {
    // 128 MiB per record at scale 1, and at least one byte when tiny.
    const std::size_t size = Scaled(128.0 * (1 << 20), scale, 1);
    workloads.ClipArt("b", std::vector<std::size_t>(4, size));
    rows.push_back({'b',
                    {"(b) 4 records of " + Mebibytes(static_cast<double>(size)), "`tar -xf`",
                     "at most 0.75x, RSS under 16 MiB"},
                    "at most 1.0x, RSS under 16 MiB",
                    extract(workloads.Package("b")),
                    untar(workloads.Tar("b"))});
  }
  if (has('c')) {
    // 512 MiB at scale 1. The floor of 4096 bytes still leaves room for 64 near misses.
    const std::size_t size = Scaled(512.0 * (1 << 20), scale, 4096);
    workloads.NearMisses("c", size);
    rows.push_back({'c',
                    {"(c) " + Megabytes(static_cast<double>(size)) +
                         " without a marker, a near miss every 64 bytes",
                     "`cat`", "at most 1.5x, one thread"},
                    "at most 1.0x",
                    extract(workloads.Package("c")),
                    cat(workloads.Package("c"))});
  }
  if (has('d')) {
    // With an 8 MiB package, 64 levels write about 64 × 8 MiB = 512 MiB in all, which is the
    // figure in the row's label.
    constexpr std::size_t kLevels = 64;
    const std::size_t size = Scaled(8.0 * (1 << 20), scale, 8192);
    workloads.Nested("d", size, kLevels);
    const double written = static_cast<double>(kLevels) * static_cast<double>(size);
    rows.push_back({'d',
                    {"(d) 64 records of one name, each nested in the one before, " +
                         Mebibytes(static_cast<double>(size)) + " package, about " +
                         Mebibytes(written) + " written",
                     "`tar --overwrite -xf` of 64 members of one name, the same bytes, "
                     "each replacing the one before in place",
                     "at most 0.2x: 5x faster than replacing in place"},
                    "at most 0.2x: 5x faster than replacing in place",
                    extract(workloads.Package("d")),
                    untarInPlace(workloads.Tar("d"))});
  }
  if (has('e')) {
    // At least two records, so the names still conflict and --on-conflict rename has work to do
    // even at a tiny scale.
    const std::size_t count = Scaled(16000, scale, 2);
    workloads.SameName("e", count, 48);
    rows.push_back(
        {'e',
         {"(e) " + WithThousands(count) + " records of one name, 48 B each, `--on-conflict rename`",
          "`tar -xf` of as many files with distinct names", "linear time"},
         "linear time",
         extract(workloads.Package("e"), {"--on-conflict", "rename"}),
         untar(workloads.Tar("e"))});
  }
  if (has('f')) {
    // At least two records, so a name runs on over at least one other record.
    const std::size_t count = Scaled(16384, scale, 2);
    workloads.NamesRunningOn("f", count);
    rows.push_back({'f',
                    {"(f) " + WithThousands(count) +
                         " records whose names all run on to the package's end, `--list`",
                     "`cat`", "linear time"},
                    "linear time",
                    extract(workloads.Package("f"), {"--list"}),
                    cat(workloads.Package("f"))});
  }
  if (has('g')) {
    // The error_code overload makes a missing or unreadable folder return false instead of
    // throwing. The row is then left out of rows, and the message is printed once, before any
    // table.
    std::error_code error;
    if (!fs::is_directory(arguments.clipArt, error)) {
      std::printf(
          "(g) skipped: no clip art in %s (apt-get install openclipart-png, or give "
          "--clip-art DIR).\n\n",
          arguments.clipArt.string().c_str());
    } else {
      // About as many pictures as (a) has records.
      const auto packed = workloads.RealFiles("g", arguments.clipArt, Scaled(10000, scale, 1));
      // The label counts packed.files, which can be fewer than asked for when the folder holds
      // fewer usable pictures.
      rows.push_back(
          {'g',
           {"(g) " + WithThousands(packed.files) + " real clip-art pictures (" +
                arguments.clipArt.string() + "), " + Megabytes(static_cast<double>(packed.bytes)),
            "`tar -xf`", "at most 0.7x, as (a)"},
           "at most 1.0x, as (a)",
           extract(workloads.Package("g")),
           untar(workloads.Tar("g"))});
    }
  }
  return rows;
}

// Prints the method, then the header, then measures each row and prints it at once. The flush
// after each row shows progress while later rows are still running. Notes are gathered and printed
// after the last row, so the table's lines stay together.
void PrintTable(const std::vector<Row>& rows, const Arguments& arguments, const fs::path& work,
                bool cold) {
  std::printf(
      "%s page cache%s: pairs of runs per row: %d; korvalin-cli and the reference "
      "alternating, each into a new folder; between runs, untimed, the outputs are "
      "removed and every dirty page written back. Times are medians; the ratio is the "
      "median of the pairs' ratios, with the lowest and highest.\n\n",
      cold ? "Cold" : "Warm",
      cold ? " (the input dropped from the page cache before each run, checked with "
             "mincore)"
           : " (each side runs once untimed first)",
      arguments.pairs);
  std::printf("%s", korvalin::bench::TableHeader().c_str());
  std::fflush(stdout);
  std::vector<std::string> notes;
  for (const Row& row : rows) {
    const korvalin::bench::PairSettings settings{arguments.pairs, cold,
                                                 std::chrono::seconds(arguments.timeLimit), work};
    const korvalin::bench::PairedResult result =
        korvalin::bench::MeasurePairs(row.korvalin, row.reference, settings);
    // A copy, so putting coldTarget in for the cold table leaves the shared rows as they were for
    // the warm one.
    korvalin::bench::RowText text = row.warm;
    if (cold) {
      text.target = row.coldTarget;
    }
    std::printf("%s", korvalin::bench::TableRow(text, result).c_str());
    std::fflush(stdout);
    // mostStillCached is a fraction, and it is printed as a percentage: 0.034 shows as 3.4%.
    // snprintf cuts the note at 160 bytes.
    if (result.mostStillCached > 0) {
      char note[160];
      std::snprintf(note, sizeof note,
                    "(%c): eviction did not fully take; up to %.1f%% of an input stayed cached.",
                    row.letter, 100 * result.mostStillCached);
      notes.emplace_back(note);
    }
    // A stopped run keeps its row, whose time shows only a lower bound, and it gets a note here.
    if (result.korvalinTimedOut) {
      notes.push_back(std::string("(") + row.letter + "): korvalin-cli was stopped at the " +
                      std::to_string(arguments.timeLimit) + " s limit (--time-limit).");
    }
  }
  for (const std::string& note : notes) {
    std::printf("\n%s\n", note.c_str());
  }
  std::printf("\n");
}

}  // namespace

// Returns 2 on a usage error, 1 when a later step throws, and 0 otherwise.
int main(int argc, char** argv) {
  Arguments arguments;
  try {
    arguments = Parse(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr,
                 "korvalin-bench: %s\nusage: %s --cli PATH [--runs N] [--warm] [--cold] "
                 "[--rows LETTERS] [--scale F] [--time-limit SECONDS] [--work DIR] [--keep] "
                 "[--clip-art DIR]\n",
                 error.what(), argv[0]);
    return 2;
  }
  // The process id in the name gives runs started together their own folders.
  const fs::path work = arguments.work / ("korvalin-bench-" + std::to_string(::getpid()));
  int status = 0;
  try {
    fs::create_directories(work);
    std::printf("Machine: %s.\n\n", korvalin::bench::DescribeMachine(work).c_str());
    std::fflush(stdout);
    korvalin::bench::Workloads workloads(work);
    // The workloads are generated once, and both tables time the same files.
    const std::vector<Row> rows = MakeRows(arguments, workloads);
    if (arguments.warm) {
      PrintTable(rows, arguments, work, false);
    }
    if (arguments.cold) {
      PrintTable(rows, arguments, work, true);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvalin-bench: %s\n", error.what());
    status = 1;
  }
  // Removal runs after a failure too, unless --keep was given. The error_code overload keeps a
  // failed removal from throwing or changing the exit status.
  if (!arguments.keep) {
    std::error_code ignored;
    fs::remove_all(work, ignored);
  }
  return status;
}
