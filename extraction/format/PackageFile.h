// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "NativeFile.h"

namespace korvalin {

// A package opened for reading. Reads are positional, so any number of
// readers can share it without disturbing each other.
class PackageFile {
 public:
  // Throws ExtractError "Cannot open file <path>" when the path does not
  // name a readable regular file.
  explicit PackageFile(const std::filesystem::path& path);

  std::uint64_t Size() const { return size_; }
  const FileIdentity& Identity() const { return identity_; }
  NativeFile::Handle Handle() const { return file_.Get(); }

  // The file's size now, which may differ from Size() when something else
  // changes it; nothing when the system cannot tell.
  std::optional<std::uint64_t> CurrentSize() const;

  // Reads up to into.size() bytes at offset; fewer only at the end of the
  // file. Throws ExtractError "Stream read error" when the read fails.
  std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) const;

  // Whether the system holds all of [offset, offset + length) in memory,
  // found out without reading it (a read would start the disk there). True
  // where the system cannot tell.
  bool IsCached(std::uint64_t offset, std::uint64_t length) const;

 private:
  // The system's side, one version per system: opens `path` for reading,
  // without blocking on a FIFO and without letting others write to it where
  // the system can refuse that. Returns no file on failure, with the
  // system's reason in `reason`.
  static NativeFile OpenForReading(const std::filesystem::path& path, std::error_code& reason);

  NativeFile file_;
  std::uint64_t size_ = 0;
  FileIdentity identity_;
};

}  // namespace korvalin
