// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "EmbeddedRecord.h"
#include "ExtractProgress.h"
#include "KeptFiles.h"
#include "OnConflict.h"
#include "OutputBudget.h"
#include "PackageBlocks.h"
#include "PackageFile.h"
#include "RecordSink.h"

namespace korvalin {

struct ExtractOptions {
  // Where the files go; empty means the process's current directory.
  std::filesystem::path outputFolder;
  OnConflict onConflict = OnConflict::overwrite;
  // Asked of every record before anything is written for it, with its
  // SelectionName: false leaves the record out, unwritten and uncounted.
  // Empty selects every record.
  std::function<bool(const EmbeddedRecord&, const std::string& name)> select;
  OutputLimit outputLimit;
  // When this becomes true, the run removes the file it is writing (or its
  // temporary file) and throws RunInterrupted. It is looked at before every
  // record and between pieces of a record's data. May be null.
  const std::atomic<bool>* stop = nullptr;
  // Told of every record, in package order, once it is done: written,
  // skipped or left out.
  std::function<void(const EmbeddedRecord&, const RecordOutcome&)> onRecord;
  // Told once the package is open, before anything else: the very file the
  // run reads, which stays open until the run returns, for a caller that
  // reads records' data itself (opening the path again might find another
  // file there by then); and what the run may still write, which files the
  // caller makes for this package (on the calling thread) spend from too, so
  // that the run and those files are held to one limit together.
  std::function<void(const PackageFile&, const std::shared_ptr<OutputBudget>&)> onOpened;
  // Files that no record may replace besides the package itself, such as
  // the other packages of a run of several: a record whose name reaches one
  // fails with "Cannot create file <name>", as one naming the package does.
  // Made once, it is shared by every run that is given it.
  std::shared_ptr<const FileSet> keptFiles;
  // For tests: how the files are written (see RecordSinkFor; 0 lets the run
  // choose), and how much of the package is searched at a time.
  unsigned threads = 0;
  std::size_t scanBlockSize = PackageBlocks::kDefaultBlockSize;
};

// Writes out every file embedded in the package at `path` and returns how
// many were written. Progress and every callback in `options` are called
// on the calling thread. Throws ExtractError with the message to show when
// the run fails, and RunInterrupted when it is stopped; files written before
// stay, and a file that was replaced keeps its old contents.
std::int32_t ExtractEmbeddedFiles(const std::filesystem::path& path, TExtractProgress& progress,
                                  const ExtractOptions& options = {});

}  // namespace korvalin
