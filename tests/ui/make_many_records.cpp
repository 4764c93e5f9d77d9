// SPDX-License-Identifier: MIT
// Writes a package of many small records, clip00001.wmf onward, each holding
// its own name, for the window's end-to-end test and benchmark.
//
//   korvalin-many-records OUTPUT.cil COUNT
#include <cstdio>
#include <exception>
#include <string>

#include "PackageBuilder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.cil COUNT\n", argv[0]);
    return 2;
  }
  try {
    const int count = std::stoi(argv[2]);
    korvalin::PackageBuilder package;
    package.Fill(64, 0x20);
    for (int i = 1; i <= count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "clip%05d.wmf", i);
      package.Record(korvalin::AsciiUnits(name), name).Fill(16, 0x00);
    }
    package.WriteTo(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
