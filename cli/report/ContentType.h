// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace korvalin::cli {

// How many leading bytes of a record's data DetectContentType looks at.
inline constexpr std::size_t kContentTypeBytes = 64;

// The kind of data a record holds, told from its first bytes: "wmf",
// "wmf-placeable", "emf", "bmp", "dib", "gif", "jpeg", "png", "tiff", "wav",
// "avi", "midi", "riff" (another RIFF form), or "data" when none fits. One
// word each, so that a listing stays easy to split into columns.
std::string_view DetectContentType(std::span<const unsigned char> head);

}  // namespace korvalin::cli
