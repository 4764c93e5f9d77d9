// SPDX-License-Identifier: MIT
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include <string>
#include <system_error>

#include "OpenWithSystem.h"

namespace korvalin::cli {
namespace {

// COM in this thread for as long as the shell may need it: a file's
// handler can be a shell extension that COM starts.
class ComInThread {
 public:
  ComInThread()
      : initialized_(
            SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
  }
  ~ComInThread() {
    if (initialized_) {
      CoUninitialize();
    }
  }
  ComInThread(const ComInThread&) = delete;
  ComInThread& operator=(const ComInThread&) = delete;

 private:
  bool initialized_;
};

// The system's text for an error, as one line: it ends its texts with ".\r\n".
std::string Reason(DWORD error) {
  std::string text = std::system_category().message(static_cast<int>(error));
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

std::optional<std::string> OpenWithSystem(const std::filesystem::path& file) {
  const ComInThread com;
  const std::wstring path = file.wstring();
  SHELLEXECUTEINFOW execute{};
  execute.cbSize = sizeof execute;
  // The program ends soon after: the handler has to be started before that.
  // No box of the shell's: the reason is reported on standard error as any
  // other.
  execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.lpVerb = nullptr;  // the file type's default, as a double click
  execute.lpFile = path.c_str();
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    return Reason(GetLastError());
  }
  return std::nullopt;
}

}  // namespace korvalin::cli
