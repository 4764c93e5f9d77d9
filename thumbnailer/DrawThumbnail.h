// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "ThumbnailArguments.h"

namespace korvalin::thumbnailer {

// Draws the input's thumbnail and writes it to the output. Returns nothing
// when it was written, else one line saying why not; the output is then
// left as it was. Needs a QGuiApplication.
std::optional<std::string> DrawThumbnail(const ThumbnailArguments& arguments);

}  // namespace korvalin::thumbnailer
