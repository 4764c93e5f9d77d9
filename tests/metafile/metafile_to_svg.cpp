// SPDX-License-Identifier: MIT
// Writes the SVG of a metafile (for the tests): metafile_to_svg IN OUT.
// Exit status 1 with the reason on stderr when it cannot be converted.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Metafile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s METAFILE SVG\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  try {
    const std::string svg = korvalin::ConvertMetafileToSvg(bytes);
    std::ofstream(argv[2], std::ios::binary) << svg;
  } catch (const korvalin::MetafileError& error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
