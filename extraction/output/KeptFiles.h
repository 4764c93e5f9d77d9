// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "NativeFile.h"

namespace korvalin {

// Files sorted once, so that they are asked about in logarithmic time and
// one set serves every run that shares it (all the packages of a run of
// many, asked about by each of them).
class FileSet {
 public:
  explicit FileSet(std::vector<FileIdentity> files);

  bool Contains(const FileIdentity& file) const;

 private:
  std::vector<FileIdentity> sorted_;
};

// The files that no record may replace: the run's own package, and any
// others the caller names, such as the other packages of a run of several.
class KeptFiles {
 public:
  KeptFiles(const FileIdentity& package, std::shared_ptr<const FileSet> others)
      : package_(package), others_(std::move(others)) {}

  bool Contains(const FileIdentity& file) const {
    return file == package_ || (others_ != nullptr && others_->Contains(file));
  }

 private:
  FileIdentity package_;
  std::shared_ptr<const FileSet> others_;  // may be none
};

}  // namespace korvalin
