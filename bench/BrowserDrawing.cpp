// SPDX-License-Identifier: MIT
#include "BrowserDrawing.h"

#include <chrono>
#include <cstddef>
#include <fstream>
#include <system_error>

#include "Command.h"

namespace fs = std::filesystem;

namespace korvalin::bench {

namespace {

// Headless Chromium keeps its windows at least 500 pixels wide and shows a
// page in less than the window's height; in a large window the page's top
// left corner is drawn one to one, and the picture is cut from there.
constexpr int kWindowSide = 800;

}  // namespace

std::optional<GrayImage> DrawInChromium(const std::string& chromium, const fs::path& svg,
                                        const fs::path& scratch, int width, int height) {
  const fs::path page = scratch / "page.html", picture = scratch / "chromium.png";
  const fs::path image = scratch / "drawing.svg";
  std::error_code ignored;
  fs::remove(picture, ignored);
  fs::copy_file(svg, image, fs::copy_options::overwrite_existing);
  std::ofstream(page, std::ios::binary)
      << "<!DOCTYPE html><html><body style=\"margin:0;background:#fff\">"
      << "<img src=\"drawing.svg\" style=\"display:block;width:" << width << "px;height:" << height
      << "px\"></body></html>\n";
  // Headless, with nothing that would reach out to the network or keep
  // anything beyond the scratch folder.
  try {
    RunCommand(
        {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
         "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--log-level=3", "--hide-scrollbars", "--force-device-scale-factor=1",
         "--user-data-dir=" + (scratch / "chromium").string(),
         "--window-size=" + std::to_string(kWindowSide) + "," + std::to_string(kWindowSide),
         "--screenshot=" + picture.string(), "file://" + page.string()},
        std::chrono::seconds(60), true);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const auto whole = ReadPngGray(picture);
  if (!whole || whole->width < width || whole->height < height) {
    return std::nullopt;
  }
  GrayImage cut{width, height, {}};
  cut.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    const auto from = whole->pixels.begin() + std::ptrdiff_t(row) * whole->width;
    cut.pixels.insert(cut.pixels.end(), from, from + width);
  }
  return cut;
}

}  // namespace korvalin::bench
