// SPDX-License-Identifier: MIT
#include "GalleryPage.h"

#include <array>

namespace korvalin::cli {
namespace {

// The style sheet goes inside each page, so a page needs no file beside it but the records it
// links; the checkered background shows through transparent parts of a picture.
constexpr char kStyle[] = R"CSS(
body { font: 14px/1.4 sans-serif; margin: 1.5em; color: #222; background: #fafafa; }
h1 { font-size: 1.3em; margin: 0 0 1em; overflow-wrap: anywhere; }
ul { list-style: none; margin: 0; padding: 0; display: grid; gap: 12px;
     grid-template-columns: repeat(auto-fill, minmax(180px, 1fr)); }
li { background: #fff; border: 1px solid #ddd; border-radius: 6px; padding: 8px;
     display: flex; flex-direction: column; }
.view { height: 140px; display: flex; align-items: center; justify-content: center;
        background: repeating-conic-gradient(#eee 0 25%, #fff 0 50%) 0 0 / 16px 16px; }
.view img { max-width: 100%; max-height: 140px; }
.view audio { width: 100%; }
.name { font-weight: bold; overflow-wrap: anywhere; margin-top: 6px; }
.facts { color: #666; font-size: 12px; }
)CSS";

// Only types a browser shows in an img element; metafiles reach the page through their SVG
// instead.
bool IsPicture(std::string_view type) {
  return type == "gif" || type == "jpeg" || type == "png" || type == "bmp";
}

bool IsSound(std::string_view type) { return type == "wav" || type == "midi"; }

std::string SizeText(std::uint64_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// Relative to the page, so the page must sit in the same folder as the files it links;
// percent-encoding keeps each name a single path segment.
std::string Link(const std::string& name) { return "./" + PercentEncodedSegment(name); }

std::string ItemHtml(const GalleryItem& item) {
  const std::string name = HtmlEscaped(item.storedName);
  std::string view;
  // An SVG is preferred to the record itself; a record that is neither picture, sound nor
  // converted gets only its name link and facts.
  if (item.svgName) {
    view = "<a href=\"" + Link(*item.svgName) + "\"><img src=\"" + Link(*item.svgName) +
           "\" alt=\"" + name + "\"></a>";
  } else if (IsPicture(item.type)) {
    view = "<a href=\"" + Link(item.fileName) + "\"><img src=\"" + Link(item.fileName) +
           "\" alt=\"" + name + "\"></a>";
  } else if (IsSound(item.type)) {
    // preload="none" keeps the browser from fetching every sound when the page opens.
    view = "<audio controls preload=\"none\" src=\"" + Link(item.fileName) + "\"></audio>";
  }
  std::string html = "<li>";
  if (!view.empty()) {
    html += "<div class=\"view\">" + view + "</div>";
  }
  html += "<a class=\"name\" href=\"" + Link(item.fileName) + "\">" + name + "</a>";
  html += "<span class=\"facts\">" + SizeText(item.size) + ", " + HtmlEscaped(item.type) +
          "</span></li>\n";
  return html;
}

}  // namespace

// Works byte by byte: bytes of UTF-8 sequences pass unchanged, since none is below 0x80. Escaping
// both quote signs lets the result go inside attribute values as well as text.
std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Every byte outside RFC 3986's unreserved set is encoded, "/" included, one byte at a time: "a
// b/é" becomes "a%20b%2F%C3%A9".
std::string PercentEncodedSegment(std::string_view name) {
  constexpr std::array<char, 16> kHex{'0', '1', '2', '3', '4', '5', '6', '7',
                                      '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string encoded;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0xF];
    }
  }
  return encoded;
}

// The title is escaped once and used for both the title and the heading; "1 file" or "3 files"
// follows the item count, and items keep the order given.
std::string GalleryPage(const std::string& title, const std::vector<GalleryItem>& items) {
  const std::string heading = HtmlEscaped(title);
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      heading + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n<h1>" + heading + " (" +
      std::to_string(items.size()) + (items.size() == 1 ? " file" : " files") + ")</h1>\n<ul>\n";
  for (const GalleryItem& item : items) {
    html += ItemHtml(item);
  }
  html += "</ul>\n</body>\n</html>\n";
  return html;
}

}  // namespace korvalin::cli
