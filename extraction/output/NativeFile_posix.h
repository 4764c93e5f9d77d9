// SPDX-License-Identifier: MIT
// For the POSIX files only: NativeFile in terms of descriptors.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "NativeFile.h"

namespace korvalin {

inline int Descriptor(NativeFile::Handle handle) { return static_cast<int>(handle); }
inline int Descriptor(const NativeFile& file) { return Descriptor(file.Get()); }

// The file that a stat call described.
inline FileIdentity IdentityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace korvalin
