// SPDX-License-Identifier: MIT
// For the POSIX files only: NativeFile in terms of descriptors.
#pragma once

#include "NativeFile.h"

namespace korvalin {

inline int Descriptor(NativeFile::Handle handle) { return static_cast<int>(handle); }
inline int Descriptor(const NativeFile& file) { return Descriptor(file.Get()); }

}  // namespace korvalin
