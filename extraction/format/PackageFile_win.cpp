// SPDX-License-Identifier: MIT
#include <windows.h>

#include <algorithm>

#include "ExtractError.h"
#include "NativeFile_win.h"
#include "PackageFile.h"

namespace korvalin {

// Other readers may open the package too; writers are refused, unless one
// has it open already (the copy of standard input, say): it is then read as
// on Linux, where nobody can be refused, and a package that shrinks under
// the run fails to read where it ends.
NativeFile PackageFile::OpenForReading(const std::filesystem::path& path, std::error_code& reason) {
  const auto open = [&path](DWORD sharing) {
    return AdoptHandle(::CreateFileW(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  };
  NativeFile file = open(FILE_SHARE_READ | FILE_SHARE_DELETE);
  if (!file.IsOpen() && ::GetLastError() == ERROR_SHARING_VIOLATION) {
    file = open(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  }
  if (!file.IsOpen()) {
    reason = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
  }
  return file;
}

// Windows has no cheap way to ask; reading ahead is left as it is.
bool PackageFile::IsCached(std::uint64_t, std::uint64_t) const { return true; }

std::size_t PackageFile::ReadAt(std::uint64_t offset, std::span<unsigned char> into) const {
  std::size_t done = 0;
  while (done < into.size()) {
    const std::uint64_t at = offset + done;
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const auto want = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 30));
    DWORD got = 0;
    if (::ReadFile(SystemHandle(file_), into.data() + done, want, &got, &position) == 0) {
      if (::GetLastError() == ERROR_HANDLE_EOF) {
        break;
      }
      throw ExtractError::StreamReadError();
    }
    if (got == 0) {
      break;
    }
    done += got;
  }
  return done;
}

}  // namespace korvalin
