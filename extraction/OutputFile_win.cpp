#include <windows.h>

#include <algorithm>

#include "ExtractError.h"
#include "NativeFile_win.h"
#include "OutputFile.h"

namespace korvalin {

// The package is open without write sharing, so opening it here fails
// already; the identity check covers what sharing does not.
NativeFile OutputFile::OpenReplacing(const std::filesystem::path& path, const std::string& name,
                                     const PackageFile& package) {
  NativeFile file = AdoptHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::optional<FileFacts> facts = file.Facts();
  if (!facts || !facts->regular || facts->identity == package.Identity() ||
      ::SetEndOfFile(SystemHandle(file)) == 0) {
    throw ExtractError::CannotCreateFile(name);
  }
  return file;
}

// Creates the file only when nothing of that name exists.
NativeFile OutputFile::OpenNew(const std::filesystem::path& path, const std::string& name) {
  NativeFile file = AdoptHandle(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsOpen() && ::GetLastError() != ERROR_FILE_EXISTS) {
    throw ExtractError::CannotCreateFile(name);
  }
  return file;
}

void OutputFile::Write(std::span<const unsigned char> bytes) {
  while (!bytes.empty()) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD put = 0;
    if (::WriteFile(SystemHandle(file_), bytes.data(), want, &put, nullptr) == 0 || put == 0) {
      throw ExtractError::StreamWriteError();
    }
    bytes = bytes.subspan(put);
  }
}

void OutputFile::CopyFrom(const PackageFile& source, std::uint64_t offset, std::uint64_t length) {
  CopyThroughBuffer(source, offset, length);
}

}  // namespace korvalin
