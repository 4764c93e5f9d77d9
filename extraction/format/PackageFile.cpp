// SPDX-License-Identifier: MIT
#include "PackageFile.h"

#include "ExtractError.h"
#include "Utf8Path.h"

namespace korvalin {

PackageFile::PackageFile(const std::filesystem::path& path) {
  std::error_code reason;
  file_ = OpenForReading(path, reason);
  const std::optional<FileFacts> facts = file_.Facts();
  // A path that opened but is no regular file, a FIFO or folder say, is refused here too, with
  // `reason` left unset by the open.
  if (!facts || !facts->regular) {
    throw ExtractError::CannotOpenFile(Utf8FromPath(path), reason);
  }
  // Fixed at open; CurrentSize asks the system again each time.
  size_ = facts->size;
  identity_ = facts->identity;
}

std::optional<std::uint64_t> PackageFile::CurrentSize() const {
  const std::optional<FileFacts> facts = file_.Facts();
  return facts ? std::optional(facts->size) : std::nullopt;
}

}  // namespace korvalin
