// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EmbeddedRecord.h"
#include "ExtractProgress.h"
#include "KeptFiles.h"
#include "NativeFile.h"
#include "OnConflict.h"
#include "PackageBlocks.h"
#include "PackageFile.h"
#include "RunInterrupted.h"

namespace korvalin {

inline constexpr std::uint64_t kDefaultMaxOutputRatio = 100;
inline constexpr std::uint64_t kOutputAllowance = std::uint64_t{1} << 30;

struct ExtractOptions {
  // Where the files go; empty means the process's current directory.
  std::filesystem::path outputFolder;
  OnConflict onConflict = OnConflict::overwrite;
  // How much of the package is read and searched at a time.
  std::size_t scanBlockSize = PackageBlocks::kDefaultBlockSize;
  // Asked of every record before anything is written for it: false leaves
  // the record out, unwritten and uncounted. Empty selects every record.
  std::function<bool(const EmbeddedRecord&, const std::string& outputName)> select;
  // A run may write at most this many times the package's size, plus
  // kOutputAllowance, in all; past that it fails. Nested records make a
  // crafted package write far more than its own size. 0 means no limit.
  std::uint64_t maxOutputRatio = kDefaultMaxOutputRatio;
  // The fixed part of that limit; tests make it small.
  std::uint64_t outputAllowance = kOutputAllowance;
  // When this becomes true, the run removes the file it is writing (or its
  // temporary file) and throws RunInterrupted. It is looked at before every
  // record and between pieces of a record's data. May be null.
  const std::atomic<bool>* stop = nullptr;
  // How many threads a run may use. A second one writes the files while the
  // calling thread finds the records and creates the files; it starts after
  // the first few records. 0 takes it where the process may run on two
  // processors, 1 never, 2 always. Progress and every callback here are
  // called on the calling thread, whatever this says.
  unsigned threads = 0;
  // Told of every selected record once it is done, in package order: the
  // name it was written under, or nothing when it was skipped because a file of that name exists.
  std::function<void(const EmbeddedRecord&, const std::optional<std::string>& writtenAs)> onRecord;
  // Told of every record that select left out, with the name it was asked
  // about, in its place among the onRecord calls (select itself is asked
  // ahead of the writing).
  std::function<void(const EmbeddedRecord&, const std::string& outputName)> onLeftOut;
  // Told once the package is open, before anything else: the very file the
  // run reads, which stays open until the run returns, for a caller that
  // reads records' data itself (opening the path again might find another
  // file there by then).
  std::function<void(const PackageFile&)> onOpened;
  // Files that no record may replace besides the package itself, such as
  // the other packages of a run of several: a record whose name reaches one
  // fails with "Cannot create file <name>", as one naming the package does.
  // Made once, it is shared by every run that is given it.
  std::shared_ptr<const FileSet> keptFiles;
};

// Writes out every file embedded in the package at `path` and returns how
// many were written. Throws ExtractError with the message to show when the
// run fails, and RunInterrupted when it is stopped; files written before
// stay, and a file that was replaced keeps its old contents.
std::int32_t ExtractEmbeddedFiles(const std::filesystem::path& path, TExtractProgress& progress,
                                  const ExtractOptions& options = {});

}  // namespace korvalin
