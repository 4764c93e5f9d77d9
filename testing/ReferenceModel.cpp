// SPDX-License-Identifier: MIT
#include "ReferenceModel.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "RecordLayout.h"

namespace korvalin::testing {

std::string ModelUtf8(const std::u16string& units) {
  std::string out;
  std::size_t i = 0;
  while (i < units.size()) {
    std::uint32_t code = units[i++];
    // A high surrogate followed by a low one combines into one code point: D83D DE00 gives 0x10000
    // + 0x3D * 0x400 + 0x200 = 0x1F600.
    if (code >= 0xD800 && code < 0xDC00 && i < units.size() && units[i] >= 0xDC00 &&
        units[i] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) * 0x400) + (units[i++] - 0xDC00u);
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    // Lead byte, then continuation bytes, from the number of bytes needed.
    const int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static constexpr unsigned kLead[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    std::string encoded(static_cast<std::size_t>(length), '\0');
    // Fills the bytes from the last one back, six bits each, and puts what is left into the lead
    // byte. For U+00E9 (233): the last byte is 0x80 + 41 = 0xA9, 3 remains, and the lead byte is
    // 0xC0 + 3 = 0xC3.
    for (int k = length - 1; k > 0; --k) {
      encoded[static_cast<std::size_t>(k)] = static_cast<char>(0x80 + code % 64);
      code /= 64;
    }
    encoded[0] = static_cast<char>(kLead[length] + code);
    out += encoded;
  }
  return out;
}

bool ModelWindowsRefuses(const std::string& name) {
  static const std::set<std::string> kReserved{
      "CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8",
      "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$",
      "CONOUT$",
      // superscript one, two and three
      "COM\u00B9", "COM\u00B2", "COM\u00B3", "LPT\u00B9", "LPT\u00B2", "LPT\u00B3"};
  if (name.empty() || name.ends_with('.') || name.ends_with(' ')) {
    return true;
  }
  for (const char c : name) {
    if (static_cast<unsigned char>(c) <= 31 || c == '<' || c == '>' || c == ':' || c == '"' ||
        c == '/' || c == '\\' || c == '|' || c == '?' || c == '*') {
      return true;
    }
  }
  // Device names are checked on the part before the first dot, with trailing spaces trimmed and
  // ASCII letters upper-cased, so "con .txt" is refused as CON.
  std::string base = name.substr(0, name.find('.'));
  base.erase(base.find_last_not_of(' ') + 1);
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return kReserved.contains(base);
}

std::vector<std::uint64_t> LiteralMarkerOffsets(std::span<const unsigned char> package) {
  std::vector<std::uint64_t> found;
  int length = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < package.size(); ++i) {
    const unsigned char byte = package[i];
    // length counts the marker bytes matched so far. Each state accepts only the next expected
    // byte and falls to 0 on any other.
    switch (length) {
      case 5:
        length = byte == 0x00 ? 6 : 0;
        break;
      case 4:
        length = byte == 0x4C ? 5 : 0;
        break;
      case 3:
        length = byte == 0x00 ? 4 : 0;
        break;
      case 2:
        length = byte == 0x50 ? 3 : 0;
        break;
      case 1:
        length = byte == 0x00 ? 2 : 0;
        break;
      default:
        break;
    }
    // A reset, including one from a failed partial match, can start a new match on this same byte.
    if (length == 0 && byte == 0x53) {
      length = 1;
      start = i;
    }
    if (length == 6) {
      found.push_back(start);
      length = 0;
      // Markers that begin between this one and its record position are therefore never reported.
      i = start + kRecordPositionOffset - 1;  // the loop's ++i lands on the record position
    }
  }
  return found;
}

ModelRun RunModel(std::span<const unsigned char> package, const ModelLimit& limit) {
  ModelRun run;
  const std::size_t size = package.size();
  // Returns a copy of run with the error set, so the files from records before the failing one
  // stay in the result.
  const auto fail = [&run](std::string message) {
    run.error = std::move(message);
    return run;
  };
  std::uint64_t total = 0;
  for (const std::uint64_t marker : LiteralMarkerOffsets(package)) {
    std::size_t at = marker + kRecordPositionOffset;
    if (at + 4 > size) {
      return fail("Stream read error");
    }
    const std::uint64_t dataSize =
        std::uint64_t{package[at]} | std::uint64_t{package[at + 1]} << 8 |
        std::uint64_t{package[at + 2]} << 16 | std::uint64_t{package[at + 3]} << 24;
    at += 4;
    // size - at cannot underflow here, because at + 4 <= size held before at advanced by 4.
    if (dataSize > size - at) {
      return fail("Stream read error");
    }
    const std::string data(package.begin() + static_cast<std::ptrdiff_t>(at),
                           package.begin() + static_cast<std::ptrdiff_t>(at + dataSize));
    at += dataSize;
    std::u16string units;
    for (;;) {
      if (at + 2 > size) {
        return fail("Stream read error");
      }
      const auto unit = static_cast<char16_t>(package[at] | package[at + 1] << 8);
      at += 2;
      if (unit == 0) {
        break;
      }
      // Units past kMaxNameUnits are dropped but still read, so the name field still ends at its
      // zero unit.
      if (units.size() < kMaxNameUnits) {
        units.push_back(unit);
      }
    }
    std::string name = ModelUtf8(units);
    // A drive prefix is removed first, then everything up to the last slash or backslash:
    // "C:dir\a.txt" leaves "a.txt".
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
      name = name.substr(2);
    }
    if (const auto cut = name.find_last_of("/\\"); cut != std::string::npos) {
      name = name.substr(cut + 1);
    }
    if (name.empty() || name == "." || name == "..") {
      return fail("Cannot create file " + name);
    }
    if (ModelSystemIsWindows() && ModelWindowsRefuses(name)) {
      return fail("Cannot create file " + name);
    }
    total += dataSize;
    // A ratio of 0 turns the limit off. With 100 package bytes, ratio 2 and allowance 10, the cap
    // is 210, and the record that takes total past it fails without being written.
    if (limit.ratio != 0 && total > limit.ratio * size + limit.allowance) {
      return fail("Output limit exceeded: the package writes more than " +
                  std::to_string(limit.ratio) + " times its size (" +
                  std::to_string(limit.ratio * size + limit.allowance) + " bytes)");
    }
    run.written.push_back({name, data});
  }
  return run;
}

}  // namespace korvalin::testing
