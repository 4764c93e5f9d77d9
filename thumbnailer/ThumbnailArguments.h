// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvalin::thumbnailer {

struct ThumbnailArguments {
  int size = 256;  // the largest side asked for, in pixels
  std::filesystem::path input;
  std::filesystem::path output;
};

// What the command line asks for: a thumbnail, or a text to print and the
// exit status to end with (--help, --version, or a usage error).
struct ArgumentsOutcome {
  std::optional<ThumbnailArguments> thumbnail;
  std::string message;
  int exitStatus = 0;
};

//   korvalin-thumbnailer [-s SIZE] INPUT OUTPUT
ArgumentsOutcome ParseThumbnailArguments(int argc, const char* const* argv);

}  // namespace korvalin::thumbnailer
