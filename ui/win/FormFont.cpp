// SPDX-License-Identifier: MIT
#include "FormFont.h"

#include <cwchar>

#include "Dpi.h"

namespace {

// A negative height asks GDI for the character height rather than the cell height, in pixels at 96
// DPI.
constexpr int kDesignHeight = -11;
constexpr const wchar_t* kFormFace = L"MS Sans Serif";
constexpr const wchar_t* kDialogFace = L"MS Shell Dlg";

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning zero ends the enumeration at the first face found.
  return 0;  // one is enough
}

bool FaceExists(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  // Copying at most LF_FACESIZE - 1 characters keeps the zeroed last element, so the face name
  // stays terminated.
  std::wcsncpy(wanted.lfFaceName, face, LF_FACESIZE - 1);
  bool found = false;
  const HDC screen = ::GetDC(nullptr);
  ::EnumFontFamiliesExW(screen, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

}  // namespace

FontHandle CreateFormFont(UINT dpi, FontWeight weight) {
  LOGFONTW font{};
  // At 192 DPI this is MulDiv(-11, 192, 96), which gives -22.
  font.lfHeight = Scale(kDesignHeight, dpi);
  font.lfWeight = weight == FontWeight::bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  // When the form's face is missing, the dialog face is used at the same height and weight.
  std::wcsncpy(font.lfFaceName, FaceExists(kFormFace) ? kFormFace : kDialogFace, LF_FACESIZE - 1);
  return FontHandle(::CreateFontIndirectW(&font));
}

int TextWidth(HWND window, HFONT font, const wchar_t* text) {
  const HDC dc = ::GetDC(window);
  // The previous object is selected back before the DC is released, so the font is not left
  // selected in it.
  const HGDIOBJ previous = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
  ::SelectObject(dc, previous);
  ::ReleaseDC(window, dc);
  return size.cx;
}

// The font stays selected in a memory DC for the object's whole life, so Width measures many
// strings without selecting it again; the font has to outlive this object.
TextMeasure::TextMeasure(HFONT font)
    : dc_(::CreateCompatibleDC(nullptr)), previous_(::SelectObject(dc_, font)) {}

TextMeasure::~TextMeasure() {
  ::SelectObject(dc_, previous_);
  ::DeleteDC(dc_);
}

int TextMeasure::Width(std::wstring_view text) const {
  SIZE size{};
  ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}
