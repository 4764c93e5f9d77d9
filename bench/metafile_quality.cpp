// SPDX-License-Identifier: MIT
// How close the metafile converter's SVGs come to the drawings they were
// exported from: for each drawing in the clip-art folder, the original SVG and
// the converter's SVG of its placeable WMF, plain WMF (the same without the
// 22-byte header) and EMF are drawn by rsvg-convert at 256x256 on white and
// compared by SSIM. Prints each file's SSIM and each kind's median, then how
// many drawings a second one core converts. Prints, never judges.
//
// Where Chromium is at hand, each converted SVG is also shown as a web page
// shows it, in an image element, and compared with librsvg's drawing of it:
// what a browser makes of the SVGs, not only librsvg.
//
// A metafile that states its physical size (placeable WMF, EMF) is compared
// with the original drawn at that same extent: the exports round the picture's
// frame up (EMF to whole millimetres), leaving a margin right and below the
// drawing, which a faithful conversion keeps. The original is then drawn at its
// own size within the metafile's frame, from the top-left corner where the
// exports put the page, instead of stretched over the whole frame.
//
//   korvalin-metafile-quality [CLIPART_FOLDER] [RSVG_CONVERT] [CHROMIUM]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BrowserDrawing.h"
#include "Command.h"
#include "Metafile.h"
#include "PngGray.h"
#include "Ssim.h"

namespace fs = std::filesystem;
using korvalin::bench::GrayImage;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

constexpr double kSide = 256;

struct Extent {
  double width = kSide;  // of the drawing within the kSide x kSide picture
  double height = kSide;
};

// rsvg-convert's drawing of `svg` on white with `sizing` (its size options),
// in grey; nothing when rsvg-convert fails.
std::optional<GrayImage> DrawWithRsvg(const std::string& rsvg,
                                      const std::vector<std::string>& sizing, const fs::path& svg,
                                      const fs::path& png) {
  std::vector<std::string> command{rsvg};
  command.insert(command.end(), sizing.begin(), sizing.end());
  command.insert(command.end(), {"-b", "white", "-o", png.string(), svg.string()});
  try {
    korvalin::bench::RunCommand(command, std::chrono::seconds(60));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return korvalin::bench::ReadPngGray(png);
}

// The drawing at `extent` within a 256x256 picture.
std::optional<GrayImage> Draw(const std::string& rsvg, const fs::path& svg, const fs::path& png,
                              const Extent& extent = {}) {
  return DrawWithRsvg(
      rsvg,
      {"-w", std::to_string(extent.width), "-h", std::to_string(extent.height), "--page-width",
       std::to_string(int(kSide)), "--page-height", std::to_string(int(kSide))},
      svg, png);
}

// The drawing at its own shape, fitted into 256x256.
std::optional<GrayImage> DrawFitted(const std::string& rsvg, const fs::path& svg,
                                    const fs::path& png) {
  return DrawWithRsvg(
      rsvg, {"-a", "-w", std::to_string(int(kSide)), "-h", std::to_string(int(kSide))}, svg, png);
}

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Whether the drawing uses what Inkscape's WMF and EMF exports cannot carry
// (gradients, transparency, filters): those differ from their exports before
// any converter reads them.
bool UsesEffects(const fs::path& svg) {
  std::ifstream in(svg, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  for (const char* effect :
       {"Gradient", "filter", "opacity:0", "opacity=\"0", "clip-path", "mask"}) {
    if (text.find(effect) != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// An attribute of the root element of an SVG text, or nothing.
std::optional<std::string> RootAttribute(const std::string& svg, const std::string& name) {
  const std::size_t root = svg.find("<svg");
  const std::size_t end = svg.find('>', root);
  if (root == std::string::npos || end == std::string::npos) {
    return std::nullopt;
  }
  const std::string tag = svg.substr(root, end - root);
  for (std::size_t at = tag.find(name + "="); at != std::string::npos;
       at = tag.find(name + "=", at + 1)) {
    const char before = tag[at - 1];
    const std::size_t open = at + name.size() + 1;
    if ((before == ' ' || before == '\n' || before == '\t' || before == '\r') &&
        open < tag.size() && (tag[open] == '"' || tag[open] == '\'')) {
      const std::size_t close = tag.find(tag[open], open + 1);
      if (close != std::string::npos) {
        return tag.substr(open + 1, close - open - 1);
      }
    }
  }
  return std::nullopt;
}

// A length in CSS pixels (96 a inch); nothing for a relative one, or, with
// `absoluteOnly`, for a bare number or pixels, which state no physical size.
std::optional<double> CssPixels(const std::string& length, bool absoluteOnly) {
  std::size_t used = 0;
  double value = 0;
  try {
    value = std::stod(length, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::string unit = length.substr(used);
  unit.erase(std::remove_if(unit.begin(), unit.end(), [](char c) { return c == ' '; }), unit.end());
  const std::map<std::string, double> perUnit = {
      {"in", 96.0}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"pt", 96 / 72.0}, {"pc", 16.0}};
  if (const auto found = perUnit.find(unit); found != perUnit.end()) {
    return value * found->second;
  }
  if (!absoluteOnly && (unit.empty() || unit == "px")) {
    return value;
  }
  return std::nullopt;
}

// The size an SVG states for itself, in CSS pixels: its width and height, or,
// without them, its viewBox's.
std::optional<Extent> StatedSize(const std::string& svg, bool absoluteOnly) {
  const auto width = RootAttribute(svg, "width"), height = RootAttribute(svg, "height");
  if (width && height) {
    const auto w = CssPixels(*width, absoluteOnly), h = CssPixels(*height, absoluteOnly);
    if (w && h && *w > 0 && *h > 0) {
      return Extent{*w, *h};
    }
    return std::nullopt;
  }
  const auto viewBox = RootAttribute(svg, "viewBox");
  if (absoluteOnly || !viewBox) {
    return std::nullopt;
  }
  double x = 0, y = 0, w = 0, h = 0;
  if (std::sscanf(viewBox->c_str(), "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &x, &y, &w, &h) == 4 &&
      w > 0 && h > 0) {
    return Extent{w, h};
  }
  return std::nullopt;
}

// Where the original falls within the converted picture: at its own size
// within the size the conversion states, or over all of it when the
// conversion states no physical size (a plain WMF).
Extent ReferenceExtent(const std::string& original, const std::string& converted) {
  const auto frame = StatedSize(converted, true);
  const auto own = StatedSize(original, false);
  if (!frame || !own) {
    return {};
  }
  return {kSide * own->width / frame->width, kSide * own->height / frame->height};
}

struct Input {
  std::string kind;
  std::string name;
  Bytes bytes;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? argv[1] : KORVALIN_CLIPART_DIR;
  const std::string rsvg = argc > 2 ? argv[2] : "rsvg-convert";
  const std::string chromium = argc > 3 ? argv[3] : "chromium";
  bool chromiumAtHand = true;
  // Per kind: librsvg's and Chromium's drawings of each SVG compared, and the
  // SVGs Chromium did not draw.
  std::map<std::string, std::vector<std::pair<double, std::string>>> agreement;
  std::map<std::string, std::vector<std::string>> notDrawnByChromium;
  char scratchName[] = "/tmp/korvalin-metafile-quality-XXXXXX";
  if (::mkdtemp(scratchName) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path scratch = scratchName;

  std::vector<fs::path> drawings;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".svg") {
      drawings.push_back(entry.path());
    }
  }
  std::sort(drawings.begin(), drawings.end());

  std::vector<Input> inputs;
  std::map<std::string, std::vector<double>> scores;
  std::printf("%-58s %8s %8s %8s\n", "drawing (* uses effects)", "wmf-plc", "wmf", "emf");
  for (const fs::path& original : drawings) {
    const std::string name = original.stem().string();
    const std::string originalText = ReadText(original);
    if (!Draw(rsvg, original, scratch / "original.png")) {
      std::printf("%-62s (rsvg-convert cannot draw the original)\n", name.c_str());
      continue;
    }
    const Bytes wmf = ReadFile(fs::path(original).replace_extension(".wmf"));
    const Bytes emf = ReadFile(fs::path(original).replace_extension(".emf"));
    const std::vector<Input> kinds = {
        {"placeable WMF", name, wmf},
        {"plain WMF", name, wmf.size() > 22 ? Bytes(wmf.begin() + 22, wmf.end()) : Bytes{}},
        {"EMF", name, emf}};
    const bool effects = UsesEffects(original);
    std::printf("%-58s", (name.substr(0, 56) + (effects ? " *" : "")).c_str());
    for (const Input& input : kinds) {
      double score = 0;
      try {
        const std::string svg = korvalin::ConvertMetafileToSvg(input.bytes);
        std::ofstream(scratch / "converted.svg", std::ios::binary) << svg;
        const auto reference =
            Draw(rsvg, original, scratch / "original.png", ReferenceExtent(originalText, svg));
        const auto drawn = Draw(rsvg, scratch / "converted.svg", scratch / "converted.png");
        if (reference && drawn) {
          score = korvalin::bench::Ssim(*reference, *drawn);
        }
        if (chromiumAtHand) {
          const auto fitted = DrawFitted(rsvg, scratch / "converted.svg", scratch / "fitted.png");
          const auto shown =
              fitted ? korvalin::bench::DrawInChromium(chromium, scratch / "converted.svg", scratch,
                                                       fitted->width, fitted->height)
                     : std::nullopt;
          if (shown) {
            agreement[input.kind].emplace_back(korvalin::bench::Ssim(*fitted, *shown), name);
          } else if (agreement.empty() && notDrawnByChromium.empty()) {
            chromiumAtHand = false;  // the first SVG is not drawn: no Chromium here
          } else {
            notDrawnByChromium[input.kind].push_back(name);
          }
        }
        inputs.push_back(input);
      } catch (const korvalin::MetafileError&) {
        score = 0;
      }
      scores[input.kind].push_back(score);
      if (!effects) {
        scores[input.kind + " (flat)"].push_back(score);
      }
      std::printf(" %8.4f", score);
    }
    std::printf("\n");
  }
  fs::remove_all(scratch);

  std::printf(
      "\nmedian SSIM (target 0.95), over all drawings and over those without effects\n"
      "(gradients, transparency, filters, clips and masks, which the exports drop):\n");
  for (const std::string kind : {"placeable WMF", "plain WMF", "EMF"}) {
    const auto& flat = scores[kind + " (flat)"];
    std::printf("  %-14s %.4f over %zu, without effects %.4f over %zu\n", kind.c_str(),
                Median(scores[kind]), scores[kind].size(), Median(flat), flat.size());
  }

  if (!chromiumAtHand) {
    std::printf("\nChromium: not checked (cannot start %s)\n", chromium.c_str());
  } else {
    std::printf(
        "\nChromium against librsvg, each drawing the same SVG at its own shape in\n"
        "256x256 (SSIM: median, lowest), and the SVGs Chromium did not draw:\n");
    for (const std::string kind : {"placeable WMF", "plain WMF", "EMF"}) {
      const auto& drawn = agreement[kind];
      const auto& failed = notDrawnByChromium[kind];
      std::vector<double> same;
      for (const auto& [score, name] : drawn) {
        same.push_back(score);
      }
      const auto least = std::min_element(drawn.begin(), drawn.end());
      std::printf("  %-14s %.4f, %.4f (%s) over %zu; not drawn: %zu", kind.c_str(), Median(same),
                  least == drawn.end() ? 0.0 : least->first,
                  least == drawn.end() ? "" : least->second.c_str(), same.size(), failed.size());
      for (const std::string& name : failed) {
        std::printf(" %s", name.c_str());
      }
      std::printf("\n");
    }
  }

  // Speed: convert every input again and again for about two seconds.
  if (inputs.empty()) {
    return 0;
  }
  std::size_t converted = 0, outputBytes = 0;
  const auto start = std::chrono::steady_clock::now();
  double seconds = 0;
  while (seconds < 2) {
    for (const Input& input : inputs) {
      outputBytes += korvalin::ConvertMetafileToSvg(input.bytes).size();
      ++converted;
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("\nspeed: %.0f drawings a second on one core (target 200), %.1f MB of SVG a second\n",
              static_cast<double>(converted) / seconds,
              static_cast<double>(outputBytes) / seconds / 1e6);
  return 0;
}
