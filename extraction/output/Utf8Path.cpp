// SPDX-License-Identifier: MIT
#include "Utf8Path.h"

namespace korvalin {

std::filesystem::path PathFromUtf8(const std::string& text) {
  // Bytes go in as char8_t, so the path reads them as UTF-8 rather than the narrow encoding;
  // Utf8FromPath copies them back unchanged.
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {reinterpret_cast<const char*>(text.data()), text.size()};
}

}  // namespace korvalin
