// SPDX-License-Identifier: MIT
// For the Windows files only: NativeFile in terms of HANDLE.
#pragma once

#include <windows.h>

#include "NativeFile.h"

namespace korvalin {

inline HANDLE SystemHandle(NativeFile::Handle handle) { return reinterpret_cast<HANDLE>(handle); }
inline HANDLE SystemHandle(const NativeFile& file) { return SystemHandle(file.Get()); }
inline NativeFile AdoptHandle(HANDLE handle) {
  return NativeFile(reinterpret_cast<NativeFile::Handle>(handle));
}

}  // namespace korvalin
