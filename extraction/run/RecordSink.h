// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <span>
#include <string>

#include "EmbeddedRecord.h"

namespace korvalin {

// What became of a record of a run.
struct RecordOutcome {
  enum class Kind {
    written,  // under `name`
    skipped,  // a file named `name` was there already, and is kept
    leftOut,  // not selected; `name` is the one it was selected by
  };
  Kind kind = Kind::written;
  std::string name;
};

// Where a run's records go once they are found: each gets a file in the
// output folder, its data is written there, and the run is told of it. The
// run is told of every record in record order, on the run's own thread, but
// perhaps only during a later call: a sink may write some records later.
// Files are written, closed and put in place in record order, so the last
// record of a name wins; after a failure, no file of a later record stays.
class RecordSink {
 public:
  using Report = std::function<void(const EmbeddedRecord&, const RecordOutcome&)>;

  virtual ~RecordSink() = default;

  // Takes `record`, to be written under `name` (a name a file may have):
  // now, or later. `dataStart` holds the first bytes of its data where the
  // caller has them in memory already; it need not outlive the call. Throws
  // the first failure of a record taken before this one, if any, or this
  // record's own, when it is written now.
  virtual void Take(const EmbeddedRecord& record, const std::string& name,
                    std::span<const unsigned char> dataStart) = 0;

  // A record the run leaves out, to be reported in its place.
  virtual void LeaveOut(const EmbeddedRecord& record, const std::string& name) = 0;

  // Writes and reports whatever is left; throws the first failure in record
  // order, if any. Records taken but not flushed when the sink goes are
  // discarded: their files do not stay.
  virtual void Flush() = 0;
};

}  // namespace korvalin
