// SPDX-License-Identifier: MIT
// Writes a package of pictures for the tests that run the programs as a
// desktop does: a drawing (WMF) and a photo (PNG), both stored under names
// beyond ASCII.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "MetafileBuilder.h"
#include "PackageBuilder.h"

namespace {

constexpr std::uint16_t kWmfRectangle = 0x041B;

std::string Drawing() {
  const korvalin::testing::Bytes bytes = korvalin::testing::WmfBuilder()
                                             .Placeable(0, 0, 1000, 500, 1440)
                                             .Record(kWmfRectangle, {400, 900, 100, 100})
                                             .Build();
  return {bytes.begin(), bytes.end()};
}

const std::string kPhoto = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(24, '\0');

}  // namespace

// The output's name as the system gives it: UTF-16 on Windows.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
  if (argc != 2) {
    std::fputs("usage: korvalin-make-picture-package OUTPUT.cil\n", stderr);
    return 2;
  }
  try {
    korvalin::PackageBuilder()
        .Record(u"Clips\\\u010c\u00e1p.wmf", Drawing())  // Čáp.wmf
        .Record(u"Gr\u00fc\u00dfe.png", kPhoto)          // Grüße.png
        .WriteTo(std::filesystem::path(argv[1]));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
