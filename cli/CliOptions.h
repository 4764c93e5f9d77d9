#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "OnConflict.h"

namespace korvalin::cli {

enum class Mode { extract, list };
enum class Format { text, json };

struct CliOptions {
  std::vector<std::string> packages;
  std::optional<std::string> outputFolder;  // UTF-8; default: each package's own folder
  Mode mode = Mode::extract;
  Format format = Format::text;
  OnConflict onConflict = OnConflict::overwrite;
  bool quiet = false;
  // Set when the user asks the program to stop; null when nobody watches.
  const std::atomic<bool>* stop = nullptr;
};

}  // namespace korvalin::cli
