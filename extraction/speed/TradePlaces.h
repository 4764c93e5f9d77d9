// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

#include "NativeFile.h"

namespace korvalin {

// Puts the file `from` in `folder` under the name `to`, where this run wrote
// the file `own` earlier: the two entries trade places in one step, and the
// earlier file, now at `from`, is removed. A rename over `to` would do the
// same, but on ext4 it also has the new file's data written out at once, so
// that a user's file replaced this way cannot turn up empty after a crash.
// A file the run wrote itself has no more at stake than a file it creates,
// which is written out in the system's own time; trading places spares that
// wait, which is most of the cost of writing many records of one name.
//
// Returns false, with both entries where they were, when the system cannot
// trade them (a file system without the operation, `to` gone) or when `to`
// is not the file `own`, before the trade or in what came out of it: someone
// has changed the folder since, and the caller falls back to the rename. A
// file of someone else's put at `to` is a user's file like any other,
// replaced only by the rename. One version per system.
bool TradePlaces(const NativeFile& folder, const std::filesystem::path& from,
                 const std::filesystem::path& to, const FileIdentity& own);

// Whether TradePlaces can ever succeed here: Windows does not write out a
// file renamed over another, so there is no wait to spare.
bool CanTradePlaces();

}  // namespace korvalin
