// SPDX-License-Identifier: MIT
#include <windows.h>

#include <string>
#include <system_error>
#include <vector>

#include "RunInterrupted.h"
#include "SpoolRoom.h"
#include "StandardInputPackage.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  // The thread's last error becomes the system's own message text, appended after the caller's
  // words in the SpoolError.
  const std::error_code reason(static_cast<int>(::GetLastError()), std::system_category());
  throw SpoolError(what + ": " + reason.message());
}

}  // namespace

struct StandardInputPackage::Spool {
  HANDLE file = INVALID_HANDLE_VALUE;
  ~Spool() {
    if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);  // and the file goes with it
  }
};

StandardInputPackage::StandardInputPackage(const std::atomic<bool>* stop)
    : spool_(std::make_unique<Spool>()) {
  // MAX_PATH + 1 characters leave room for the terminator, and GetTempFileNameW needs a buffer of
  // at least MAX_PATH characters for the name it makes.
  std::vector<wchar_t> folder(MAX_PATH + 1);
  std::vector<wchar_t> name(MAX_PATH + 1);
  // With 0 as its unique number, GetTempFileNameW creates an empty file under the new name;
  // CreateFileW below reopens it with CREATE_ALWAYS, truncating it.
  if (::GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()) == 0 ||
      ::GetTempFileNameW(folder.data(), L"kvl", 0, name.data()) == 0) {
    Fail("cannot make a temporary file for standard input");
  }
  // The engine opens the file again by name, sharing deletion.
  spool_->file = ::CreateFileW(name.data(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (spool_->file == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(name.data());
    Fail("cannot make a temporary file for standard input");
  }
  path_ = std::filesystem::path(name.data());
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  std::vector<char> buffer(std::size_t{1} << 20);
  // If the copy throws, the already built spool_ is destroyed with the object, so its handle
  // closes and the file is deleted.
  for (;;) {
    // Stop is only seen between reads: a ReadFile waiting on a silent pipe returns only once data
    // comes or the writer closes it.
    if (stop != nullptr && stop->load()) {
      throw RunInterrupted();
    }
    DWORD got = 0;
    if (::ReadFile(input, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) == 0) {
      if (::GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer closed the pipe
      Fail("cannot read standard input");
    }
    // A successful read of zero bytes is the end of a file or console input.
    if (got == 0) break;
    ULARGE_INTEGER available{};
    ULARGE_INTEGER size{};
    // Room is measured on the temporary folder's volume; when the query fails, no check is made.
    // On a 1 GiB volume the reserve is about 51 MiB; on a 100 GiB one, 256 MiB.
    if (::GetDiskFreeSpaceExW(folder.data(), &available, &size, nullptr) != 0 &&
        !SpoolHasRoom(available.QuadPart, size.QuadPart, got)) {
      throw SpoolError(
          SpoolFullMessage(Utf8FromPath(std::filesystem::path(folder.data())), size.QuadPart));
    }
    DWORD put = 0;
    // A short write counts as a failure, since the remainder is not retried.
    if (::WriteFile(spool_->file, buffer.data(), got, &put, nullptr) == 0 || put != got) {
      Fail("cannot copy standard input to a temporary file");
    }
  }
}

StandardInputPackage::~StandardInputPackage() = default;

}  // namespace korvalin::cli
