// SPDX-License-Identifier: MIT
// How close the metafile converter's SVGs come to the drawings they were
// exported from: for each drawing in the clip-art folder, the original SVG and
// the converter's SVG of its placeable WMF, plain WMF (the same without the
// 22-byte header) and EMF are drawn by rsvg-convert at 256x256 on white and
// compared by SSIM. Prints each file's SSIM and each kind's median, then how
// many drawings a second one core converts. Prints, never judges.
//
//   korvalin-metafile-quality [CLIPART_FOLDER] [RSVG_CONVERT]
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

// The drawing at 256x256 on white, in grey; nothing when rsvg-convert fails.
std::optional<GrayImage> Draw(const std::string& rsvg, const fs::path& svg, const fs::path& png) {
  try {
    korvalin::bench::RunCommand(
        {rsvg, "-w", "256", "-h", "256", "-b", "white", "-o", png.string(), svg.string()},
        std::chrono::seconds(60));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return korvalin::bench::ReadPngGray(png);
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

struct Input {
  std::string kind;
  std::string name;
  Bytes bytes;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path folder = argc > 1 ? argv[1] : KORVALIN_CLIPART_DIR;
  const std::string rsvg = argc > 2 ? argv[2] : "rsvg-convert";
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
    const auto reference = Draw(rsvg, original, scratch / "original.png");
    if (!reference) {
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
        if (const auto drawn = Draw(rsvg, scratch / "converted.svg", scratch / "converted.png")) {
          score = korvalin::bench::Ssim(*reference, *drawn);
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
