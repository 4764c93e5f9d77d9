// SPDX-License-Identifier: MIT
#include "SvgWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "Metafile.h"
#include "TextEncoding.h"

namespace korvalin::metafile {

namespace {

// Number clamps every written coordinate to plus or minus this, so even an extreme value prints as
// a short fixed-point string that fits Number's 64-byte buffer.
constexpr double kLargest = 1e9;  // no coordinate is written beyond this

// Maps the pen's end cap to the SVG stroke-linecap keyword: flat becomes SVG's "butt", and any
// other value, round included, falls back to "round".
const char* CapName(Pen::Cap cap) {
  switch (cap) {
    case Pen::Cap::square:
      return "square";
    case Pen::Cap::flat:
      return "butt";
    default:
      return "round";
  }
}

// Same fallback as CapName: any join other than bevel or miter is written as "round".
const char* JoinName(Pen::Join join) {
  switch (join) {
    case Pen::Join::bevel:
      return "bevel";
    case Pen::Join::miter:
      return "miter";
    default:
      return "round";
  }
}

// Id 0 means no clip and gives an empty attribute. Any other id refers to the clipPath that
// AddClip wrote as "c" followed by that id.
std::string ClipAttribute(int clipId) {
  return clipId == 0 ? std::string() : " clip-path=\"url(#c" + std::to_string(clipId) + ")\"";
}

}  // namespace

// Writes lowercase #rrggbb, two hex digits per channel: red 255, green 8, blue 0 gives "#ff0800".
std::string ColorText(Color color) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "#";
  for (const std::uint8_t part : {color.r, color.g, color.b}) {
    text += kHex[part >> 4];
    text += kHex[part & 15];
  }
  return text;
}

// NaN and infinities become 0, and values are clamped to kLargest. The value is then printed with
// three decimals, and trailing zeros and the dot are stripped: 1.5 gives "1.500" and then "1.5",
// and 2 gives "2". -0.0004 gives "-0.000", which trims to "-0" and is written as "0".
std::string SvgWriter::Number(double value) const {
  if (!std::isfinite(value)) {
    value = 0;
  }
  value = std::clamp(value, -kLargest, kLargest);
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  std::string text(buffer, result.ptr);
  // Trimming runs only past a decimal point, so the zeros of an integer part such as "1000" are
  // never removed.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') {
      text.pop_back();
    }
    if (text.back() == '.') {
      text.pop_back();
    }
  }
  if (text == "-0") {
    text = "0";
  }
  return text;
}

// Counts defs_ and body_ together against maxBytes_. The XML header, the svg element and the defs
// wrapper that Finish adds are not counted.
std::size_t SvgWriter::RoomLeft() const {
  const std::size_t used = defs_.size() + body_.size();
  return used >= maxBytes_ ? 0 : maxBytes_ - used;
}

// Every append to defs_ or body_ goes through here, so an append that would pass the limit throws
// MetafileError before anything is added.
void SvgWriter::Grow(std::string& part, const std::string& text) {
  if (text.size() > RoomLeft()) {
    throw MetafileError("the picture would make an SVG of more than " + std::to_string(maxBytes_) +
                        " bytes");
  }
  part += text;
}

// Keeps the bounding box of everything drawn, for DrawnExtent. The first finite point seeds all
// four bounds, and points with a NaN or infinite coordinate are ignored.
void SvgWriter::Note(Point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    return;
  }
  if (!drawn_) {
    minX_ = maxX_ = p.x;
    minY_ = maxY_ = p.y;
    drawn_ = true;
    return;
  }
  minX_ = std::min(minX_, p.x);
  maxX_ = std::max(maxX_, p.x);
  minY_ = std::min(minY_, p.y);
  maxY_ = std::max(maxY_, p.y);
}

// Passes each point through Note, so the drawn extent grows, and through Number, so coordinates
// are clamped and short. Segments join without separators: a move to (0,0), a line to (10,5) and a
// close give "M0 0L10 5Z".
std::string SvgWriter::PathText(const PathData& path) {
  std::string d;
  const auto point = [&](Point p) {
    Note(p);
    d += Number(p.x);
    d += ' ';
    d += Number(p.y);
  };
  for (const PathSegment& segment : path) {
    switch (segment.kind) {
      case PathSegment::Kind::move:
        d += 'M';
        point(segment.p[0]);
        break;
      case PathSegment::Kind::line:
        d += 'L';
        point(segment.p[0]);
        break;
      case PathSegment::Kind::cubic:
        d += 'C';
        point(segment.p[0]);
        d += ' ';
        point(segment.p[1]);
        d += ' ';
        point(segment.p[2]);
        break;
      case PathSegment::Kind::close:
        d += 'Z';
        break;
    }
    // Checked after each segment, so a huge path fails as soon as its text alone passes the room
    // left, not after the whole string is built. Grow is called here only for its error.
    if (d.size() > RoomLeft()) {
      Grow(body_, d);  // throws
    }
  }
  return d;
}

// An empty path, or one with neither fill nor stroke, writes nothing and never reaches PathText,
// so it does not widen the drawn extent either.
void SvgWriter::Path(const PathData& outputPath, const PathPaint& paint) {
  if (outputPath.empty() || (paint.fill == "none" && paint.stroke == "none")) {
    return;
  }
  std::string element = "<path d=\"" + PathText(outputPath) + "\" fill=\"" + paint.fill + "\"";
  // fill-rule is written only for a filled path. When evenOdd is false the attribute is left out,
  // and SVG's default nonzero rule applies.
  if (paint.fill != "none" && paint.evenOdd) {
    element += " fill-rule=\"evenodd\"";
  }
  if (paint.stroke != "none") {
    element +=
        " stroke=\"" + paint.stroke + "\" stroke-width=\"" + Number(paint.strokeWidth) + "\"";
    element += std::string(" stroke-linecap=\"") + CapName(paint.cap) + "\" stroke-linejoin=\"" +
               JoinName(paint.join) + "\"";
    // The miter limit is raised to at least 1, the smallest value SVG accepts.
    if (paint.join == Pen::Join::miter) {
      element += " stroke-miterlimit=\"" + Number(std::max(1.0, paint.miterLimit)) + "\"";
    }
    // Negative dash lengths are written as 0, since stroke-dasharray takes no negative values.
    if (!paint.dashes.empty()) {
      element += " stroke-dasharray=\"";
      for (std::size_t i = 0; i < paint.dashes.size(); ++i) {
        element += i ? " " : "";
        element += Number(std::max(0.0, paint.dashes[i]));
      }
      element += "\"";
    }
  }
  element += ClipAttribute(paint.clipId) + "/>\n";
  Grow(body_, element);
}

// Clips, hatches and image patterns share nextId_, so each new definition gets a number not used
// before. A parent clip nests the new one: its clip-path attribute sits on the new clipPath
// element.
int SvgWriter::AddClip(const PathData& outputPath, int parent, bool evenOdd) {
  const int id = nextId_++;
  std::string element = "<clipPath id=\"c" + std::to_string(id) + "\"" + ClipAttribute(parent) +
                        "><path d=\"" + PathText(outputPath) + "\"";
  if (evenOdd) {
    element += " clip-rule=\"evenodd\"";
  }
  element += "/></clipPath>\n";
  Grow(defs_, element);
  return id;
}

std::string SvgWriter::HatchFill(unsigned hatch, Color color, const Color* background,
                                 double cell) {
  // The key covers every input that changes the pattern, so repeated requests reuse one pattern
  // instead of adding another to defs_. The background part is empty when there is no background.
  const std::string key = std::to_string(hatch) + ColorText(color) +
                          (background ? ColorText(*background) : "") + Number(cell);
  if (const auto found = hatches_.find(key); found != hatches_.end()) {
    return found->second;
  }
  const std::string id = std::string("h") + std::to_string(nextId_++);
  const std::string c = Number(cell), half = Number(cell / 2);
  std::string element = "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + c +
                        "\" height=\"" + c + "\">";
  if (background) {
    element +=
        "<rect width=\"" + c + "\" height=\"" + c + "\" fill=\"" + ColorText(*background) + "\"/>";
  }
  std::string d;
  // Index 0 draws a horizontal line through the cell and 1 a vertical one. 2 and 3 draw the two
  // diagonals, 4 draws both 0 and 1, and 5 draws both diagonals. Any other index gives an empty
  // path, which leaves only the background, if there is one.
  if (hatch == 0 || hatch == 4) d += "M0 " + half + "H" + c;
  if (hatch == 1 || hatch == 4) d += "M" + half + " 0V" + c;
  if (hatch == 2 || hatch == 5) d += "M0 0L" + c + " " + c;
  if (hatch == 3 || hatch == 5) d += "M0 " + c + "L" + c + " 0";
  element += "<path d=\"" + d + "\" stroke=\"" + ColorText(color) + "\" stroke-width=\"" +
             Number(cell / 8) + "\" fill=\"none\"/></pattern>\n";
  Grow(defs_, element);
  const std::string fill = "url(#" + id + ")";
  hatches_.emplace(key, fill);
  return fill;
}

// Unlike HatchFill, these patterns are not cached, so each call adds a new pattern holding the
// full Base64 image. The tile is the image size times pixel: 16 by 8 pixels at 0.5 gives an 8 by 4
// tile.
std::string SvgWriter::ImagePatternFill(const std::string& png, std::uint32_t width,
                                        std::uint32_t height, double pixel) {
  const std::string id = std::string("p") + std::to_string(nextId_++);
  const std::string w = Number(width * pixel), h = Number(height * pixel);
  std::string element = "<pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" width=\"" + w +
                        "\" height=\"" + h + "\"><image width=\"" + w + "\" height=\"" + h +
                        "\" preserveAspectRatio=\"none\" xlink:href=\"data:image/png;base64,";
  // Written in three Grow calls, so the large Base64 text is checked against the limit on its own.
  Grow(defs_, element);
  Grow(defs_, Base64(png));
  Grow(defs_, "\"/></pattern>\n");
  return "url(#" + id + ")";
}

// The image fills a 1 by 1 box that the matrix maps into place. All four mapped corners are noted,
// so a rotated or skewed image still widens the extent fully. A non-finite placement draws
// nothing.
void SvgWriter::Image(const std::string& png, const Affine& placement, int clipId) {
  if (!placement.IsFinite()) {
    return;
  }
  for (const Point corner : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}}) {
    Note(placement.Apply(corner));
  }
  Grow(body_, "<image width=\"1\" height=\"1\" preserveAspectRatio=\"none\" transform=\"matrix(" +
                  Number(placement.a) + " " + Number(placement.b) + " " + Number(placement.c) +
                  " " + Number(placement.d) + " " + Number(placement.e) + " " +
                  Number(placement.f) + ")\"" + ClipAttribute(clipId) +
                  " xlink:href=\"data:image/png;base64,");
  Grow(body_, Base64(png));
  Grow(body_, "\"/>\n");
}

// Only the origin of the text's space is noted, so the glyphs' own width and height never enlarge
// the drawn extent.
void SvgWriter::Text(const TextRun& run) {
  if (run.utf8.empty() || !run.placement.IsFinite() || run.font == nullptr) {
    return;
  }
  const Affine& m = run.placement;
  Note(m.Apply({0, 0}));
  std::string family;
  // Characters that could end the quoted name, the attribute or the list of names are dropped from
  // the face name rather than escaped.
  for (const char c : run.font->faceUtf8) {
    if (c != '\'' && c != '"' && c != ',' && c != ';' && c != '\\' && c != '&' && c != '<' &&
        c != '>') {
      family += c;
    }
  }
  std::string element = "<text xml:space=\"preserve\" transform=\"matrix(" + Number(m.a) + " " +
                        Number(m.b) + " " + Number(m.c) + " " + Number(m.d) + " " + Number(m.e) +
                        " " + Number(m.f) + ")\" x=\"";
  // With known positions, x lists one value per character, so each lands where the metafile put
  // it. Otherwise the run starts at 0.
  if (run.xs.empty()) {
    element += "0";
  } else {
    for (std::size_t i = 0; i < run.xs.size(); ++i) {
      element += i ? " " : "";
      element += Number(run.xs[i]);
    }
  }
  element += "\" y=\"" + Number(run.baselineShift) + "\" font-family=\"";
  // The face, if any survives the filtering, comes first, and sans-serif is always the fallback.
  if (!family.empty()) {
    element += "'" + family + "', ";
  }
  element += "sans-serif\" font-size=\"" + Number(run.fontSize) + "\" fill=\"" +
             ColorText(run.color) + "\"";
  // Weights of 600 and above are written as bold; lighter weights get no attribute.
  if (run.font->weight >= 600) {
    element += " font-weight=\"bold\"";
  }
  if (run.font->italic) {
    element += " font-style=\"italic\"";
  }
  if (run.font->underline || run.font->strikeOut) {
    element += std::string(" text-decoration=\"") + (run.font->underline ? "underline" : "") +
               (run.font->underline && run.font->strikeOut ? " " : "") +
               (run.font->strikeOut ? "line-through" : "") + "\"";
  }
  if (run.anchor != "start") {
    element += " text-anchor=\"" + run.anchor + "\"";
  }
  element += ClipAttribute(run.clipId) + ">" + EscapeXml(run.utf8) + "</text>\n";
  Grow(body_, element);
}

// A single noted point gives a box of zero width and height. Finish still writes that as a viewBox
// at least 0.001 each way.
bool SvgWriter::DrawnExtent(Frame& frame) const {
  if (!drawn_) {
    return false;
  }
  frame.x = minX_;
  frame.y = minY_;
  frame.width = maxX_ - minX_;
  frame.height = maxY_ - minY_;
  return true;
}

// Definitions are written before the body, so every url(#...) reference follows its target.
// viewBox sizes below 0.001 are raised to it, since the viewBox needs a positive size. The width
// and height attributes are written exactly as given.
std::string SvgWriter::Finish(const Frame& frame) const {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "version=\"1.1\" viewBox=\"" +
      Number(frame.x) + " " + Number(frame.y) + " " + Number(std::max(frame.width, 1e-3)) + " " +
      Number(std::max(frame.height, 1e-3)) + "\" width=\"" + frame.widthAttr + "\" height=\"" +
      frame.heightAttr + "\">\n";
  if (!defs_.empty()) {
    out += "<defs>\n" + defs_ + "</defs>\n";
  }
  out += body_;
  out += "</svg>\n";
  return out;
}

}  // namespace korvalin::metafile
