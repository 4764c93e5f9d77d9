// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "ReferenceModel.h"

namespace korvalin::testing {

// Marker offsets found the way a run finds them: from the start, then again
// from the record position after each marker, reading `blockSize` bytes at
// a time.
std::vector<std::uint64_t> ScanMarkers(const std::filesystem::path& package, std::size_t blockSize);

// Writes `bytes` as a package, runs the marker scan and the whole extraction
// on it with `blockSize` and `threads` (as in ExtractOptions), and compares
// both with the reference model: the records the run meets, the files, the
// count and the error. Returns what differs, or "" when nothing does.
std::string CheckAgainstModel(std::span<const unsigned char> bytes, std::size_t blockSize,
                              const ModelLimit& limit = {}, unsigned threads = 1);

}  // namespace korvalin::testing
