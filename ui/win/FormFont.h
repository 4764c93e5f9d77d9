// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <type_traits>

// The form's font: "MS Sans Serif" with a height of -11 at 96 DPI, or the
// dialog font ("MS Shell Dlg") at that height where the face is missing.

struct FontDeleter {
  void operator()(HFONT font) const { ::DeleteObject(font); }
};
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

enum class FontWeight { regular, bold };

FontHandle CreateFormFont(UINT dpi, FontWeight weight);

// How wide `text` is in `font`, in pixels.
int TextWidth(HWND window, HFONT font, const wchar_t* text);

// Measures text in one font, again and again, without asking a window for
// its device context each time: a memory context with the font chosen.
class TextMeasure {
 public:
  explicit TextMeasure(HFONT font);
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;
  ~TextMeasure();

  // How wide `text` is, in pixels.
  int Width(std::wstring_view text) const;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
