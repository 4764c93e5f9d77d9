// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "FolderEntry.h"
#include "NativeFile.h"
#include "PackageFile.h"

namespace korvalin {

class WrittenNames;

// One extracted file being written. Every output file is a new file that
// this run created, never an existing entry written through: a name that is
// free is created under its final name; a name that is taken is written to a
// temporary file in the same folder and renamed over the name once whole.
// Where the system allows, that temporary file has no name at all until it
// is whole, so that a run killed on the way leaves nothing of it.
// OutputFolder makes them.
class OutputFile {
 public:
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // An unfinished temporary file goes; an unfinished file under its final
  // name stays as far as it got.
  ~OutputFile();

  // The name the file is written under (differs from the asked-for name
  // after a rename).
  const std::string& Name() const { return name_; }

  // Appends `bytes`. Throws ExtractError "Stream write error" when they
  // cannot all be written.
  void Write(std::span<const unsigned char> bytes);

  // Appends `length` bytes of `source` from `offset`. Throws ExtractError
  // "Stream write error" when they cannot all be written, "Stream read
  // error" when the source ends early, and RunInterrupted when `stop`
  // becomes true.
  void CopyFrom(const PackageFile& source, std::uint64_t offset, std::uint64_t length,
                const std::atomic<bool>* stop);

  // Closes the file and, when it was written aside, renames it over its
  // name. Throws ExtractError "Stream write error" when the system reports
  // that its data could not be written, "Cannot create file <name>" when it
  // cannot take its name.
  void CloseAndPutInPlace();

  // Removes the unfinished file, wherever it is.
  void Discard();

 private:
  friend class OutputFolder;

  OutputFile(NativeFile file, std::string name, FolderEntry path, FolderEntry temporary,
             std::shared_ptr<WrittenNames> writtenNames, bool unnamed = false)
      : file_(std::move(file)),
        name_(std::move(name)),
        path_(std::move(path)),
        temporary_(std::move(temporary)),
        writtenNames_(std::move(writtenNames)),
        unnamed_(unnamed) {}

  // Puts the temporary file, the file `written`, under the final name.
  bool PutInPlace(const std::optional<FileIdentity>& written) const;
  bool HasTemporary() const { return !temporary_.name.empty(); }
  // Gives the unnamed temporary file the temporary name, or one made from it
  // when that is taken; false when it cannot have one.
  bool NameTemporary();
  // Removes the temporary file, when it has a name.
  void RemoveTemporary();

  // The system's side, one version per system: renames `from` over `to`,
  // replacing whatever entry `to` is; removes `path`, but only when it is
  // the file `onlyIf` when that is given.
  static bool RenameOver(const FolderEntry& from, const FolderEntry& to);
  static void Remove(const FolderEntry& path, const std::optional<FileIdentity>& onlyIf);
  // Links the open, unnamed `file` under `path`.
  enum class Naming { named, taken, failed };
  static Naming GiveName(const NativeFile& file, const FolderEntry& path);

  NativeFile file_;
  std::string name_;
  FolderEntry path_;       // the final name
  FolderEntry temporary_;  // no name when written under the final name
  // The files this run put under free names (see WrittenNames); none where
  // the run never trades places with them.
  std::shared_ptr<WrittenNames> writtenNames_;
  // The temporary file has no name yet: `temporary_` is the one it is to get.
  bool unnamed_ = false;
  bool finished_ = false;
};

}  // namespace korvalin
