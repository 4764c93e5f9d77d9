// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <filesystem>
#include <stdexcept>

namespace korvalin::thumbnailer {

// Why the thumbnail could not be written; what() is one line.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `image` as a PNG to `output`, whole or not at all: into a new
// file of its own in the same folder (mode 0600, as thumbnails are kept),
// which then takes the place of `output`. A link at `output` is replaced,
// never written through. Throws OutputError; the new file is gone then.
void WritePng(const QImage& image, const std::filesystem::path& output);

}  // namespace korvalin::thumbnailer
