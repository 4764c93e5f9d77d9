// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "FolderEntry.h"
#include "KeptFiles.h"
#include "NativeFile.h"
#include "OnConflict.h"
#include "OwnFiles.h"
#include "PackageFile.h"

namespace korvalin {

// One extracted file being written. Every output file is a new file that
// this run created, never an existing entry written through: a name that is
// free is created under its final name; a name that is taken is written to a
// temporary file in the same folder and renamed over the name once whole.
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

  // Closes the file and puts it under its name. Throws ExtractError "Stream
  // write error" when the system reports that its data could not be written.
  void Finish();

  // Removes the unfinished file, wherever it is.
  void Discard();

 private:
  friend class OutputFolder;

  OutputFile(NativeFile file, std::string name, FolderEntry path, FolderEntry temporary,
             std::shared_ptr<OwnFiles> ownFiles)
      : file_(std::move(file)),
        name_(std::move(name)),
        path_(std::move(path)),
        temporary_(std::move(temporary)),
        ownFiles_(std::move(ownFiles)) {}

  void CopyThroughBuffer(const PackageFile& source, std::uint64_t offset, std::uint64_t length,
                         const std::atomic<bool>* stop);

  // Puts the temporary file, the file `written`, under the final name.
  bool PutInPlace(const std::optional<FileIdentity>& written) const;

  // The system's side, one version per system: renames `from` over `to`,
  // replacing whatever entry `to` is; puts `from` under the name `to` more
  // cheaply where `to` is still the file `own` of this run's, or returns
  // false; removes `path`, but only when it is the file `onlyIf` when that
  // is given.
  static bool RenameOver(const FolderEntry& from, const FolderEntry& to);
  static bool TradePlaces(const FolderEntry& from, const FolderEntry& to, const FileIdentity& own);
  // Whether TradePlaces can ever succeed here.
  static bool CanTradePlaces();
  static void Remove(const FolderEntry& path, const std::optional<FileIdentity>& onlyIf);
  bool HasTemporary() const { return !temporary_.name.empty(); }

  NativeFile file_;
  std::string name_;
  FolderEntry path_;       // the final name
  FolderEntry temporary_;  // no name when written under the final name
  // With OnConflict::overwrite, the run's own files so far, shared by the
  // files of a run; none in the other modes, which never replace a name,
  // and none where files never trade places (Windows).
  std::shared_ptr<OwnFiles> ownFiles_;
  bool finished_ = false;
};

// The folder a run writes into.
class OutputFolder {
 public:
  // `package`, and every file in `keptFiles` (which may be none), is never
  // replaced, whatever name reaches it.
  OutputFolder(std::filesystem::path folder, const PackageFile& package,
               std::shared_ptr<const FileSet> keptFiles = nullptr);

  // Creates `name` according to `onConflict`. Returns nothing when the name
  // is taken and the record is to be skipped. With `afterUnfinished` (a file
  // of this run's for the name has yet to take it), an overwrite is written
  // aside and renamed into place after that file even where the name is
  // free now, so that the earlier file cannot take it from this one. Throws
  // ExtractError "Cannot create file <name>" when the file cannot be
  // created, when a folder holds the name, or when the name reaches the
  // package or a file kept.
  std::optional<OutputFile> Create(const std::string& name, OnConflict onConflict,
                                   bool afterUnfinished = false);

 private:
  std::optional<OutputFile> CreateNew(const std::string& name);
  OutputFile CreateReplacement(const std::string& name);
  // `name` in the folder, which is opened the first time. Throws "Cannot
  // create file <name>" when the folder cannot be opened.
  FolderEntry EntryFor(const std::string& name);

  // The system's side, one version per system.
  // Creates `path` only when nothing of that name exists, not even a
  // dangling link; returns no file when something does.
  static NativeFile OpenNew(const FolderEntry& path, const std::string& name);
  // Throws "Cannot create file <name>" unless the entry at `path`, if any,
  // may be replaced: not a folder, and neither a file kept nor a link to one.
  static void CheckReplaceable(const FolderEntry& path, const std::string& name,
                               const KeptFiles& kept);
  // Where a replacement is written before it takes the name.
  std::pair<NativeFile, FolderEntry> OpenTemporary(const std::string& name);

  std::filesystem::path folderPath_;
  std::shared_ptr<const OpenFolder> folder_;  // once opened
  KeptFiles kept_;
  // With OnConflict::rename: the next number to try for a name, so that many
  // records of one name cost one attempt each.
  std::map<std::string, unsigned> nextNumber_;
  // Temporary names are ".korvalin-<number>.tmp", counting from a random
  // start so that runs side by side rarely try the same one.
  std::uint64_t nextTemporary_;
  std::shared_ptr<OwnFiles> ownFiles_;  // none where files never trade places
};

}  // namespace korvalin
