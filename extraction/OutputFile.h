#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "NativeFile.h"
#include "OnConflict.h"
#include "PackageFile.h"

namespace korvalin {

// One extracted file being written.
class OutputFile {
 public:
  // Creates `name` in `folder` according to `onConflict`. Returns nothing
  // when the file exists and is to be skipped. Throws ExtractError
  // "Cannot create file <name>" when the file cannot be created, or when it
  // is the package being read.
  static std::optional<OutputFile> Create(const std::filesystem::path& folder,
                                          const std::string& name, OnConflict onConflict,
                                          const PackageFile& package);

  // The name the file was written under (differs from the asked-for name
  // after a rename).
  const std::string& Name() const { return name_; }

  // Appends `bytes`. Throws ExtractError "Stream write error" when they
  // cannot all be written.
  void Write(std::span<const unsigned char> bytes);

  // Appends `length` bytes of `source` from `offset`. Throws ExtractError
  // "Stream write error" when they cannot all be written, "Stream read
  // error" when the source ends early.
  void CopyFrom(const PackageFile& source, std::uint64_t offset, std::uint64_t length);

  // Closes the file; throws ExtractError "Stream write error" when the
  // system reports that its data could not be written.
  void Close();

 private:
  OutputFile(NativeFile file, std::string name) : file_(std::move(file)), name_(std::move(name)) {}

  // The system's side, one version per system. OpenReplacing creates or
  // replaces `path` but refuses the package itself; OpenNew creates it only
  // if nothing of that name exists, and returns no file if something does.
  // Both throw "Cannot create file <name>" on other failures.
  static NativeFile OpenReplacing(const std::filesystem::path& path, const std::string& name,
                                  const PackageFile& package);
  static NativeFile OpenNew(const std::filesystem::path& path, const std::string& name);

  void CopyThroughBuffer(const PackageFile& source, std::uint64_t offset, std::uint64_t length);

  NativeFile file_;
  std::string name_;
};

}  // namespace korvalin
