// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "FolderEntry.h"
#include "KeptFiles.h"
#include "NativeFile.h"
#include "OnConflict.h"
#include "OutputFile.h"
#include "PackageFile.h"

namespace korvalin {

// The folder a run writes into. The folder itself is opened when the first
// file is created, and every later file goes into that very folder.
class OutputFolder {
 public:
  // `package`, and every file in `keptFiles` (which may be none), is never
  // replaced, whatever name reaches it.
  OutputFolder(std::filesystem::path folder, const PackageFile& package,
               std::shared_ptr<const FileSet> keptFiles = nullptr);

  // Creates `name` according to `onConflict`. Returns nothing when the name
  // is taken and the record is to be skipped. Throws ExtractError "Cannot
  // create file <name>" when the file cannot be created, when a folder holds
  // the name, or when the name reaches the package or a file kept.
  std::optional<OutputFile> Create(const std::string& name, OnConflict onConflict);

  // Creates a file that is written aside and renamed over `name` once
  // whole, even where the name is free now: for a name that an earlier file
  // of this run has yet to take, which would otherwise take it from this
  // one. Throws as Create does.
  OutputFile CreateAside(const std::string& name);

 private:
  std::optional<OutputFile> CreateNew(const std::string& name);
  // `name` in the folder, which is opened the first time. Throws "Cannot
  // create file <name>" when the folder cannot be opened.
  FolderEntry EntryFor(const std::string& name);
  // Where a replacement is written before it takes the name.
  struct Temporary {
    NativeFile file;
    FolderEntry path;  // its name, or the one it is given once whole
    bool unnamed = false;
  };
  Temporary OpenTemporary(const std::string& name);

  // The system's side, one version per system.
  // Creates `path` only when nothing of that name exists, not even a
  // dangling link; returns no file when something does.
  static NativeFile OpenNew(const FolderEntry& path, const std::string& name);
  // Creates a file in `folder` that has no name yet, so that nothing of it
  // stays when the program is killed before it is whole; returns no file
  // where the system or the file system offers none.
  static NativeFile OpenUnnamed(const OpenFolder& folder);
  // Throws "Cannot create file <name>" unless the entry at `path`, if any,
  // may be replaced: not a folder, and neither a file kept nor a link to one.
  static void CheckReplaceable(const FolderEntry& path, const std::string& name,
                               const KeptFiles& kept);

  std::filesystem::path folderPath_;
  std::shared_ptr<const OpenFolder> folder_;  // once opened
  KeptFiles kept_;
  // With OnConflict::rename: the next number to try for a name, so that many
  // records of one name cost one attempt each.
  std::map<std::string, unsigned> nextNumber_;
  // Temporary names are ".korvalin-<number>.tmp", counting from a random
  // start so that runs side by side rarely try the same one.
  std::uint64_t nextTemporary_;
  std::shared_ptr<WrittenNames> writtenNames_;  // none where files never trade places
};

}  // namespace korvalin
