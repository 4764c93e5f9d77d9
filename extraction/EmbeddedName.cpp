#include "EmbeddedName.h"

#include <vector>

#include "ExtractError.h"
#include "RecordLayout.h"
#include "Utf16.h"
#include "WindowsNames.h"

namespace korvalin {
namespace {

bool HasDrivePrefix(const std::string& name) {
  if (name.size() < 2 || name[1] != ':') {
    return false;
  }
  const char letter = name[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

}  // namespace

std::string ReadEmbeddedName(PackageStream& stream) {
  std::vector<char16_t> units;
  units.reserve(kMaxNameUnits);
  for (char16_t unit = stream.ReadUInt16LE(); unit != 0; unit = stream.ReadUInt16LE()) {
    if (units.size() < kMaxNameUnits) {
      units.push_back(unit);
    }
  }
  return Utf16ToUtf8(units);
}

std::string OutputFileName(const std::string& storedName) {
  std::string name = HasDrivePrefix(storedName) ? storedName.substr(2) : storedName;
  if (const auto separator = name.find_last_of("\\/"); separator != std::string::npos) {
    name.erase(0, separator + 1);
  }
  if (name.empty() || name == "." || name == "..") {
    throw ExtractError::CannotCreateFile(name);
  }
#ifdef _WIN32
  // A name Windows cannot hold would open a device or a stream, or write a
  // different file; refuse it rather than write somewhere else.
  if (!IsWindowsFileName(name)) {
    throw ExtractError::CannotCreateFile(name);
  }
#endif
  return name;
}

}  // namespace korvalin
