// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <memory>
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
