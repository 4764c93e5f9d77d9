// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvalin::testing {

// Marker offsets as the literal matcher finds them: one byte at a time with
// the partial-match rules, over the whole package at once, starting again at
// the record position after each marker.
std::vector<std::uint64_t> LiteralMarkerOffsets(std::span<const unsigned char> package);

struct ModelFile {
  std::string name;
  std::string data;
};

// What a run over `package` must do, worked out the plain way: the files in
// the order they are written, and the error that ends the run, if any.
struct ModelRun {
  std::vector<ModelFile> written;
  std::optional<std::string> error;
};

// The output limit a run is given: `ratio` times the package's size plus
// `allowance` bytes; a ratio of 0 means none.
struct ModelLimit {
  std::uint64_t ratio = 0;
  std::uint64_t allowance = 0;
};

ModelRun RunModel(std::span<const unsigned char> package, const ModelLimit& limit = {});

// The model's own rules, written apart from the engine's so that the two can
// disagree: UTF-16 to UTF-8 one code point at a time, and whether Windows
// refuses a file name, from a table of its reserved names.
std::string ModelUtf8(const std::u16string& units);
bool ModelWindowsRefuses(const std::string& name);

// Whether the system the tests run on refuses what Windows refuses; one
// version per system.
bool ModelSystemIsWindows();

}  // namespace korvalin::testing
