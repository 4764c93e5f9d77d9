// SPDX-License-Identifier: MIT
#include "ThumbnailArguments.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace korvalin::thumbnailer {
namespace {

// Printed after each usage error and at the head of --help.
constexpr std::string_view kUsage = "usage: korvalin-thumbnailer [-s SIZE] INPUT OUTPUT.png\n";

constexpr std::string_view kHelp =
    "Draws a PNG thumbnail of a clip-gallery package (its first pictures) or of\n"
    "a WMF or EMF picture, for file managers.\n"
    "\n"
    "Options:\n"
    "  -s, --size SIZE  the thumbnail's largest side in pixels (default 256)\n"
    "  -h, --help       print this help and exit\n"
    "  -v, --version    print the version and exit\n"
    "\n"
    "Exit status: 0 when the thumbnail was written, 1 when there is nothing to\n"
    "draw or it could not be written, 2 when the command line is wrong.\n";

// Every usage error ends with status 2, the program's name first and the usage line last.
ArgumentsOutcome UsageError(const std::string& why) {
  return {std::nullopt, "korvalin-thumbnailer: " + why + "\n" + std::string(kUsage), 2};
}

// The whole text must be a number of 1 or more: "12px", "0", "-5" and a number too large for int
// are all refused.
std::optional<int> SizeFrom(std::string_view text) {
  int size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (error != std::errc() || end != text.data() + text.size() || size < 1) {
    return std::nullopt;
  }
  return size;
}

}  // namespace

ArgumentsOutcome ParseThumbnailArguments(int argc, const char* const* argv) {
  ThumbnailArguments arguments;
  std::vector<std::string_view> paths;
  bool optionsEnded = false;
  // "-" alone, and anything after "--", is a path; options may come before, between or after the
  // two paths.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      paths.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      // Help and version end the parse at once, before anything later on the line is checked.
      return {std::nullopt, std::string(kUsage) + std::string(kHelp), 0};
    } else if (argument == "-v" || argument == "--version") {
      return {std::nullopt, "korvalin-thumbnailer " KORVALIN_VERSION "\n", 0};
    } else if (argument == "-s" || argument == "--size" || argument.starts_with("--size=")) {
      std::string_view value;
      if (argument.starts_with("--size=")) {
        value = argument.substr(7);
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        return UsageError(std::string(argument) + " needs a size");
      }
      const std::optional<int> size = SizeFrom(value);
      if (!size) {
        return UsageError("not a size in pixels: " + std::string(value));
      }
      // A later size replaces an earlier one.
      arguments.size = *size;
    } else {
      return UsageError("unknown option " + std::string(argument));
    }
  }
  // Exactly two paths: the input first, then the output.
  if (paths.size() != 2) {
    return UsageError("an input and an output are needed");
  }
  arguments.input = std::filesystem::path(paths[0]);
  arguments.output = std::filesystem::path(paths[1]);
  return {arguments, {}, 0};
}

}  // namespace korvalin::thumbnailer
