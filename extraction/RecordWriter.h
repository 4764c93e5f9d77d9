// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "EmbeddedRecord.h"
#include "OutputFile.h"
#include "PackageBlocks.h"
#include "PackageFile.h"

namespace korvalin {

// Writes the data of the records a run has created files for, and tells the
// run of each record once it is done, in record order, on the calling
// thread.
//
// With a second thread, the calling thread goes on finding records and
// creating their files while this one writes and closes the files before
// them: creating files in one folder goes one at a time, writing them does
// not. The outcome is that of writing each record at once:
// - files are written, closed and renamed into place in record order, so the
//   last record of a name wins;
// - after a failure, no file of a later record stays (new ones are removed,
//   temporary ones never take their name), and the failure reported is the
//   first in record order;
// - a stop request is seen where a file's data is copied from the package:
//   that record and every later one are discarded, the earlier ones finish;
// - when the writer goes away before Finish, the records not yet written
//   are discarded.
// The second thread starts only after the first few records: a run of a
// few files gains nothing from it. It is woken for a batch of files at a
// time and takes the whole queue at once, so that the two threads meet
// twice a batch rather than twice a file.
class RecordWriter {
 public:
  enum class Outcome {
    written,  // under the name given
    skipped,  // a file of its name was there
    leftOut,  // not selected; the name is the one it would have had
  };
  // Told of each record in order.
  using Report = std::function<void(const EmbeddedRecord&, Outcome, const std::string& name)>;

  RecordWriter(const PackageFile& package, const std::atomic<bool>* stop, bool secondThread,
               Report report);
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;
  ~RecordWriter();

  // Writes `output` (nothing when the record is skipped): first `inMemory`,
  // the start of the record's data (held until written), then the rest from
  // the package. Reports the records that are done by now. Throws the first
  // failure of a record before this one, if any, or this record's own when
  // it is written at once.
  void Write(const EmbeddedRecord& record, std::optional<OutputFile> output, HeldBytes inMemory);

  // Whether the second thread has taken over the writing.
  bool WritingInBackground() const { return thread_.joinable(); }

  // Reports a record that the run leaves out, in its place among the others.
  void LeaveOut(const EmbeddedRecord& record, const std::string& name);

  // Waits until every record given is written and reported; throws the
  // first failure in record order, if any.
  void Finish();

 private:
  struct Job {
    EmbeddedRecord record;
    std::optional<OutputFile> output;
    HeldBytes inMemory;
    std::optional<std::string> leftOutAs;
  };
  struct Done {
    EmbeddedRecord record;
    Outcome outcome;
    std::string name;
  };

  // Whether this record goes to the second thread, which starts here when
  // it is the first to.
  bool InBackground();
  void Queue(Job job);
  void WakeWriter(std::unique_lock<std::mutex>& lock);
  void WriteNow(const EmbeddedRecord& record, OutputFile& output,
                std::span<const unsigned char> inMemory) const;
  void WriteInBackground();
  // Writes or discards a queued job; nothing to report when it is discarded
  // or fails, which sets `failure`.
  std::optional<Done> WriteQueued(Job& job, bool discard, std::exception_ptr& failure) const;
  // Reports what is done; waits first until `ready` holds, when given.
  void ReportDone(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready);
  void ThrowFailure(std::unique_lock<std::mutex>& lock);

  const PackageFile& package_;
  const std::atomic<bool>* stop_;
  Report report_;
  bool secondThread_;
  std::size_t recordsSeen_ = 0;

  // The second thread's side; all of it under mutex_.
  std::mutex mutex_;
  std::condition_variable jobAdded_;  // or the end of the jobs
  std::condition_variable jobDone_;   // or a failure
  std::deque<Job> jobs_;              // given, not yet taken by the writer
  // Memory that jobs_ keep: each block that their inMemory bytes hold, once.
  std::size_t bytesQueued_ = 0;
  const unsigned char* lastBlockQueued_ = nullptr;
  struct Unwoken {
    std::size_t jobs = 0;
    std::uint64_t bytes = 0;  // of the records' data
  };
  Unwoken unwoken_;             // queued since the writer was last woken
  bool writing_ = false;        // the writer holds a batch of jobs
  std::deque<Done> done_;       // written, not yet reported
  std::exception_ptr failure_;  // the first; later jobs are discarded
  bool noMoreJobs_ = false;
  std::atomic<bool> discardAll_ = false;  // the writer goes away unfinished
  std::thread thread_;                    // last: starts once the rest exists
};

}  // namespace korvalin
