// Times korvalin-cli against tar and cat on generated workloads and prints
// the ratios of their median wall times and peak memory side by side.
//
//   korvalin-bench --cli PATH [--scale F] [--runs N] [--work DIR] [--keep]
//
// --keep leaves the generated packages in the work folder, for profiling.
//
// Workloads (at --scale 1):
//   a  10,000 records of 256 B to 64 KiB (log-uniform, about 120 MB) vs tar -xf
//   b  4 records of 128 MiB                                           vs tar -xf
//   c  512 MiB without a marker but full of near misses               vs cat
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "PackageBuilder.h"

namespace fs = std::filesystem;

namespace {

struct Measurement {
  double seconds = 0;
  long peakKiB = 0;
};

// Runs a command (no shell) with stdout sent to /dev/null; returns its wall
// time and peak resident memory.
Measurement Run(const std::vector<std::string>& command) {
  std::fflush(stdout);  // or the child's freopen writes it out again
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& word : command) {
      argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
      std::_Exit(126);
    }
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("command failed: " + command[0]);
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), usage.ru_maxrss};
}

struct Summary {
  double medianSeconds = 0;
  long peakKiB = 0;
};

// Median time and highest peak over `runs` runs, each after `prepare`.
template <typename Prepare>
Summary Measure(const std::vector<std::string>& command, int runs, Prepare prepare) {
  std::vector<double> times;
  long peak = 0;
  prepare();
  Run(command);  // warm the page cache
  for (int i = 0; i < runs; ++i) {
    prepare();
    const Measurement m = Run(command);
    times.push_back(m.seconds);
    peak = std::max(peak, m.peakKiB);
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], peak};
}

class Workloads {
 public:
  Workloads(fs::path folder, double scale) : folder_(std::move(folder)), scale_(scale) {}

  // Writes `count` files of the given sizes both as a package and as a tar.
  void Files(const std::string& name, const std::vector<std::size_t>& sizes) {
    const fs::path files = folder_ / (name + "-files");
    fs::create_directories(files);
    std::ofstream package(folder_ / (name + ".cil"), std::ios::binary);
    std::string data;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      RandomBytes(data, sizes[i]);
      const std::string fileName = "clip" + std::to_string(i) + ".bin";
      std::ofstream(files / fileName, std::ios::binary) << data;
      korvalin::PackageBuilder record;
      record.Fill(16, 0x20).Record(korvalin::AsciiUnits(fileName), data);
      package.write(reinterpret_cast<const char*>(record.Data().data()),
                    static_cast<std::streamsize>(record.Size()));
    }
    package.close();
    Run({"tar", "-cf", (folder_ / (name + ".tar")).string(), "-C", files.string(), "."});
    fs::remove_all(files);
  }

  // A package without a marker, with a near miss every 64 bytes.
  void NearMisses(const std::string& name, std::size_t size) {
    std::ofstream package(folder_ / (name + ".cil"), std::ios::binary);
    std::string block;
    RandomBytes(block, std::size_t{1} << 20);
    for (std::size_t i = 0; i + 6 <= block.size(); i += 64) {
      block.replace(i, 6, std::string("S\0P\0L\x01", 6));
    }
    for (std::size_t written = 0; written < size; written += block.size()) {
      package.write(block.data(),
                    static_cast<std::streamsize>(std::min(block.size(), size - written)));
    }
  }

  std::size_t Scaled(double bytes) const { return static_cast<std::size_t>(bytes * scale_); }

 private:
  void RandomBytes(std::string& data, std::size_t size) {
    data.resize(size);
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : data) {
      c = static_cast<char>(byte(random_));
    }
  }

  fs::path folder_;
  double scale_;
  std::mt19937 random_{12};
};

std::string Option(int argc, char** argv, const std::string& name, const std::string& fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (argv[i] == name) {
      return argv[i + 1];
    }
  }
  return fallback;
}

void PrintRow(const char* workload, const char* reference, const Summary& ours,
              const Summary& theirs, const char* target) {
  std::printf("%-34s %9.3f s %9.3f s %7.2fx %8.1f MiB %8.1f MiB  %s\n", workload,
              ours.medianSeconds, theirs.medianSeconds, ours.medianSeconds / theirs.medianSeconds,
              static_cast<double>(ours.peakKiB) / 1024, static_cast<double>(theirs.peakKiB) / 1024,
              target);
  std::printf("%-34s %s\n", "", reference);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cli = Option(argc, argv, "--cli", "");
  if (cli.empty()) {
    std::fprintf(stderr, "usage: %s --cli PATH [--scale F] [--runs N] [--work DIR] [--keep]\n",
                 argv[0]);
    return 2;
  }
  const double scale = std::stod(Option(argc, argv, "--scale", "1"));
  const int runs = std::stoi(Option(argc, argv, "--runs", "5"));
  const fs::path work = fs::path(Option(argc, argv, "--work", fs::temp_directory_path())) /
                        ("korvalin-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const fs::path out = work / "out";
  const auto emptyOut = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
  };

  try {
    Workloads workloads(work, scale);
    std::mt19937 random(7);
    std::vector<std::size_t> small(static_cast<std::size_t>(std::max(1.0, 10000 * scale)));
    std::uniform_real_distribution<double> logSize(std::log(256.0), std::log(65536.0));
    for (auto& size : small) {
      size = static_cast<std::size_t>(std::exp(logSize(random)));
    }
    workloads.Files("a", small);
    workloads.Files("b", std::vector<std::size_t>(4, workloads.Scaled(128.0 * (1 << 20))));
    workloads.NearMisses("c", workloads.Scaled(512.0 * (1 << 20)));

    std::printf("%-34s %11s %11s %8s %12s %12s  %s\n", "workload", "korvalin", "reference", "ratio",
                "korvalin RSS", "ref. RSS", "target");
    const auto cliOn = [&](const std::string& name) {
      return std::vector<std::string>{cli, "-q", "-o", out.string(), (work / name).string()};
    };
    const auto tarOf = [&](const std::string& name) {
      return std::vector<std::string>{"tar", "-xf", (work / name).string(), "-C", out.string()};
    };
    PrintRow("a: many small records", "reference: tar -xf of the same files",
             Measure(cliOn("a.cil"), runs, emptyOut), Measure(tarOf("a.tar"), runs, emptyOut),
             "<= 0.80x");
    PrintRow("b: 4 records of 128 MiB", "reference: tar -xf of the same files",
             Measure(cliOn("b.cil"), runs, emptyOut), Measure(tarOf("b.tar"), runs, emptyOut),
             "<= 0.80x, RSS < 16 MiB");
    PrintRow("c: 512 MiB of near misses", "reference: cat PACKAGE >/dev/null",
             Measure(cliOn("c.cil"), runs, emptyOut),
             Measure({"cat", (work / "c.cil").string()}, runs, [] {}), "<= 1.00x");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "korvalin-bench: %s\n", error.what());
    fs::remove_all(work);
    return 1;
  }
  const bool keep = std::find(argv + 1, argv + argc, std::string("--keep")) != argv + argc;
  if (!keep) {
    fs::remove_all(work);
  }
  return 0;
}
