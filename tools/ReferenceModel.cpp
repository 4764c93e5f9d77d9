/*
 * Works out, straight from the bytes, what extracting a package must produce. LiteralMarkerOffsets
 * finds every marker in one pass first. RunModel then reads a record 20 bytes past each marker, in
 * offset order, and collects names and contents. The first error ends the run, and the files
 * already collected stay in the result.
 */
#include "ReferenceModel.h"

#include <cctype>

#include "Utf16.h"
#include "WindowsNames.h"

namespace korvalin::testing {

std::vector<std::uint64_t> LiteralMarkerOffsets(std::span<const unsigned char> package) {
  std::vector<std::uint64_t> found;
  int length = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < package.size(); ++i) {
    const unsigned char byte = package[i];
    // length counts the marker bytes matched so far. A wrong byte drops it to zero with no
    // backtracking, and only the marker's first byte can start a new match, so in 53 53 00 the
    // match restarts at the second byte.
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
    if (length == 0 && byte == 0x53) {
      length = 1;
      start = i;
    }
    // A marker that starts inside the 20 bytes skipped here is never reported.
    if (length == 6) {
      found.push_back(start);
      length = 0;
      i = start + 20 - 1;  // the loop's ++i lands on the record position
    }
  }
  return found;
}

ModelRun RunModel(std::span<const unsigned char> package) {
  ModelRun run;
  const std::size_t size = package.size();
  const auto fail = [&run](std::string message) {
    run.error = std::move(message);
    return run;
  };
  // A marker lying inside an earlier record's data still yields a record of its own.
  for (const std::uint64_t marker : LiteralMarkerOffsets(package)) {
    std::size_t at = marker + 20;
    if (at + 4 > size) {
      return fail("Stream read error");
    }
    const std::uint64_t dataSize =
        std::uint64_t{package[at]} | std::uint64_t{package[at + 1]} << 8 |
        std::uint64_t{package[at + 2]} << 16 | std::uint64_t{package[at + 3]} << 24;
    at += 4;
    // at <= size holds here, so size - at cannot wrap.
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
      // Reading goes on to the zero unit, but only the first 50 units are kept.
      if (units.size() < 50) {
        units.push_back(unit);
      }
    }
    std::string name = Utf16ToUtf8(units);
    // A drive prefix goes first, then every folder, so C:\Clips\Shapes\star.svg becomes star.svg.
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
      name = name.substr(2);
    }
    if (const auto cut = name.find_last_of("/\\"); cut != std::string::npos) {
      name = name.substr(cut + 1);
    }
    if (name.empty() || name == "." || name == "..") {
      return fail("Cannot create file " + name);
    }
#ifdef _WIN32
    if (!IsWindowsFileName(name)) {
      return fail("Cannot create file " + name);
    }
#endif
    run.written.push_back({name, data});
  }
  return run;
}

}  // namespace korvalin::testing
