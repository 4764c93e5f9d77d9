// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "NativeFile.h"

namespace korvalin {

// The files that no record may replace: the run's own package, and any
// others the caller names, such as the other packages of a run of several.
// Asked once per replaced name, in logarithmic time however many there are.
class KeptFiles {
 public:
  KeptFiles(const FileIdentity& package, std::vector<FileIdentity> others);

  bool Contains(const FileIdentity& file) const;

 private:
  std::vector<FileIdentity> sorted_;
};

}  // namespace korvalin
