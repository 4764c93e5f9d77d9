// SPDX-License-Identifier: MIT
#include <windows.h>

#include <stdexcept>

#include "RunProgram.h"
#include "TempFolder.h"
#include "Utf8Path.h"

namespace korvalin::testing {
namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
  // The argument is enclosed in quotes so that one with spaces stays one argument.
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
    } else {
      quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
    }
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, L'\\');
  return quoted + L"\"";
}

// Closes the handle it holds when it goes. Copying is refused, so each handle is closed once.
class Handle {
 public:
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, so both that and null are refused. A
  // throw here means the destructor never runs on a bad handle.
  explicit Handle(HANDLE handle) : handle_(handle) {
    if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) {
      throw std::runtime_error("cannot open a file for the program");
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { ::CloseHandle(handle_); }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

HANDLE OpenInherited(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  // The handle is inheritable, so the child gets it when CreateProcessW is told to inherit
  // handles. The share flags let the same file be opened again while this handle is open.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder) {
  const TempFolder capture;
  ProgramResult result;
  {
    // These handles live only in this block, so the capture files are closed before they are read
    // back and before the TempFolder removes them.
    const Handle input(OpenInherited(L"NUL", GENERIC_READ, OPEN_EXISTING));
    const Handle output(OpenInherited(capture / "out", GENERIC_WRITE, CREATE_ALWAYS));
    const Handle errors(OpenInherited(capture / "err", GENERIC_WRITE, CREATE_ALWAYS));
    // The program and each UTF-8 argument, turned to UTF-16, are joined by spaces into one command
    // line. CreateProcessW may change that buffer in place, hence the writable string.
    std::wstring commandLine = Quoted(program.wstring());
    for (const std::string& argument : arguments) {
      commandLine += L" " + Quoted(PathFromUtf8(argument).wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = output.Get();
    startup.hStdError = errors.Get();
    PROCESS_INFORMATION process{};
    // Passing TRUE lets the child inherit the three standard handles set in startup.
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                         workingFolder.c_str(), &startup, &process) == 0) {
      throw std::runtime_error("cannot start " + Utf8FromPath(program));
    }
    // The process and thread handles are closed on the way out, after the wait, even if a later
    // call throws.
    const Handle processHandle(process.hProcess);
    const Handle threadHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    // The DWORD code is cast to int, so a code above INT_MAX comes out negative.
    result.exitCode = static_cast<int>(exitCode);
  }
  result.out = ReadWholeFile(capture / "out");
  result.err = ReadWholeFile(capture / "err");
  return result;
}

}  // namespace korvalin::testing
