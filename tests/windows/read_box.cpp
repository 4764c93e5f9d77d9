// SPDX-License-Identifier: MIT
// Reads a message box off the screen the way an accessibility tool would:
// waits for a visible box with the given caption, then prints its caption,
// its text and whether it shows an icon, one per line, in UTF-8.
//
//   korvalin-read-box CAPTION [SECONDS]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Carried through EnumWindows's LPARAM; found stays null until a window matches.
struct BoxSearch {
  std::wstring caption;
  HWND found = nullptr;
};

std::wstring TextOf(HWND window) {
  // One more than the length for the terminating null: a caption "OK" of length 2 gets a buffer of
  // 3.
  std::vector<wchar_t> text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

BOOL CALLBACK FindBox(HWND window, LPARAM search) {
  auto& wanted = *reinterpret_cast<BoxSearch*>(search);
  // #32770 is the system dialog class that message boxes are made with.
  if (::IsWindowVisible(window) != FALSE && ClassOf(window) == L"#32770" &&
      TextOf(window) == wanted.caption) {
    wanted.found = window;
    // FALSE stops the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

struct BoxContent {
  std::wstring text;
  bool icon = false;
};

BOOL CALLBACK ReadChild(HWND child, LPARAM content) {
  auto& box = *reinterpret_cast<BoxContent*>(content);
  if (::IsWindowVisible(child) == FALSE || _wcsicmp(ClassOf(child).c_str(), L"Static") != 0) {
    return TRUE;
  }
  const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_STYLE);
  // SS_TYPEMASK isolates the static's type bits, so an icon static is told apart from a text one.
  if ((style & SS_TYPEMASK) == SS_ICON) {
    // Stays true once any visible icon static holds an icon.
    box.icon = box.icon || ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
  } else if (const std::wstring text = TextOf(child); !text.empty()) {
    // When several statics carry text, the last one enumerated wins.
    box.text = text;
  }
  return TRUE;
}

void PrintLine(const char* label, const std::wstring& text) {
  // Measured first with an explicit length, so the result has no terminator; empty text gives 0
  // and an empty line.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size,
                        nullptr, nullptr);
  std::printf("%s: %s\n", label, utf8.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvalin-read-box CAPTION [SECONDS]\n");
    return 2;
  }
  BoxSearch search{argv[1]};
  // Polls every tenth of a second: the default 15 seconds gives 150 tries, and an argument that is
  // not a number gives 0 and no try at all.
  const long tenths = (argc > 2 ? std::wcstol(argv[2], nullptr, 10) : 15) * 10;
  for (long i = 0; i < tenths && search.found == nullptr; ++i) {
    ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
      ::Sleep(100);
    }
  }
  if (search.found == nullptr) {
    std::fprintf(stderr, "korvalin-read-box: no box\n");
    return 1;
  }
  BoxContent content;
  ::EnumChildWindows(search.found, ReadChild, reinterpret_cast<LPARAM>(&content));
  PrintLine("caption", TextOf(search.found));
  PrintLine("text", content.text);
  std::printf("icon: %s\n", content.icon ? "shown" : "none");
  return 0;
}
