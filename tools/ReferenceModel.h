#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvalin::testing {

// Marker offsets as the literal matcher finds them: one byte at a time with
// the partial-match rules, over the whole package at once, starting again 20
// bytes after each marker's first byte.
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

ModelRun RunModel(std::span<const unsigned char> package);

}  // namespace korvalin::testing
