// SPDX-License-Identifier: MIT
// Writes a small clip-gallery package to try the programs on.
#include <cstdio>
#include <exception>
#include <string>

#include "PackageBuilder.h"

namespace {

// Record contents are stored as written, closing newline included.
constexpr const char* kStar =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<polygon points="32,4 40,24 62,24 44,38 51,60 32,46 13,60 20,38 2,24 24,24" fill="gold"/>)"
    "</svg>\n";
constexpr const char* kCircle =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)"
    R"(<circle cx="32" cy="32" r="28" fill="steelblue"/>)"
    "</svg>\n";
constexpr const char* kReadme = "Three clips extracted from the demo package.\n";

}  // namespace

// Exits 2 for a wrong argument count, and 1 when building or writing the package throws.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cil\n", argv[0]);
    return 2;
  }
  try {
    // The three stored names cover, in order, a drive letter with folders, a folder alone, and a
    // bare name holding a space.
    korvalin::PackageBuilder()
        .Fill(64, 0x20)
        .Record(u"C:\\Clips\\Shapes\\star.svg", kStar)
        .Fill(32, 0x00)
        .Record(u"Clips\\circle.svg", kCircle)
        .Record(u"read me.txt", kReadme)
        .Fill(16, 0xFF)
        .WriteTo(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
