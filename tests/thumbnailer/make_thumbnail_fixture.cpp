// SPDX-License-Identifier: MIT
// Writes the sandbox test's inputs: make_thumbnail_fixture FOLDER writes
// FOLDER/pictures.cil (a text record, a red WMF and a green EMF),
// FOLDER/red.wmf and FOLDER/empty.cil (no picture).
#include <cstdio>
#include <filesystem>

#include "PackageBuilder.h"
#include "ThumbnailFixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  using namespace korvalin;
  const std::filesystem::path folder = argv[1];
  PackageBuilder()
      .Fill(32, 0)
      .Record(u"read me.txt", "plain text")
      .Record(u"red.wmf", testing::RedPlaceableWmf())
      .Record(u"green.emf", testing::GreenEmf())
      .WriteTo(folder / "pictures.cil");
  PackageBuilder().Fill(32, 0).Record(u"read me.txt", "plain text").WriteTo(folder / "empty.cil");
  const std::string wmf = testing::RedPlaceableWmf();
  PackageBuilder().Bytes(wmf).WriteTo(folder / "red.wmf");
  return 0;
}
