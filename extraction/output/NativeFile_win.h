// SPDX-License-Identifier: MIT
// For the Windows files only: NativeFile in terms of HANDLE.
#pragma once

#include <windows.h>

#include <cstdint>

#include "NativeFile.h"

namespace korvalin {

inline HANDLE SystemHandle(NativeFile::Handle handle) { return reinterpret_cast<HANDLE>(handle); }
inline HANDLE SystemHandle(const NativeFile& file) { return SystemHandle(file.Get()); }
inline NativeFile AdoptHandle(HANDLE handle) {
  return NativeFile(reinterpret_cast<NativeFile::Handle>(handle));
}

// The file that GetFileInformationByHandle described.
inline FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& information) {
  return {information.dwVolumeSerialNumber,
          (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace korvalin
