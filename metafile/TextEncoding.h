// SPDX-License-Identifier: MIT
// The metafile's text as UTF-8 fit for XML: Windows-1252 bytes (WMF, and the
// ANSI records of EMF) or UTF-16LE units (EMF), and escaping for XML.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvalin::metafile {

// Characters XML 1.0 cannot carry (most controls) are left out.
std::string Utf8FromWindows1252(std::span<const unsigned char> bytes);
// Lone surrogates become U+FFFD.
std::string Utf8FromUtf16(std::span<const std::uint16_t> units);
// &, <, >, " and ' as entities.
std::string EscapeXml(std::string_view utf8);

}  // namespace korvalin::metafile
