// SPDX-License-Identifier: MIT
// An SVG drawn as a web page shows it: by headless Chromium, in an image
// element of a given size on white.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "PngGray.h"

namespace korvalin::bench {

// Exactly `width` x `height` pixels, at most 500 x 500. Nothing when Chromium
// cannot be started, fails, or writes no picture. `scratch` is a folder of
// the caller's for the page, the picture and Chromium's throwaway profile.
std::optional<GrayImage> DrawInChromium(const std::string& chromium,
                                        const std::filesystem::path& svg,
                                        const std::filesystem::path& scratch, int width,
                                        int height);

}  // namespace korvalin::bench
