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
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "OutputFolder.h"
#include "RecordSink.h"
#include "WriteNowSink.h"

namespace korvalin {

// The sink that writes on a second thread. The run's thread goes on finding
// records and creating their files while this one writes and closes the
// files before them: creating files in one folder goes one at a time,
// writing them does not. The outcome is that of WriteNowSink:
// - files are written, closed and put in place in record order;
// - after a failure, no file of a later record stays (new ones are removed,
//   temporary ones never take their name), and the failure reported is the
//   first in record order;
// - a stop request is seen where a file's data is copied: that record and
//   every later one are discarded, the earlier ones finish;
// - when the writer goes away before Flush, the records not yet written
//   are discarded.
// The second thread starts only after the first few records, written at
// once: a run of a few files gains nothing from it. It is woken for a batch
// of files at a time and takes the whole queue at once, so that the two
// threads meet twice a batch rather than twice a file.
class BackgroundWriter final : public RecordSink {
 public:
  // At most `mostFilesOpen` files wait for their data at once.
  BackgroundWriter(OutputFolder& folder, OnConflict onConflict, const PackageFile& package,
                   const std::atomic<bool>* stop, Report report, std::size_t mostFilesOpen);
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter() override;

  void Take(const EmbeddedRecord& record, const std::string& name,
            std::span<const unsigned char> dataStart) override;
  void LeaveOut(const EmbeddedRecord& record, const std::string& name) override;
  void Flush() override;

 private:
  struct Job {
    EmbeddedRecord record;
    RecordOutcome outcome;
    std::optional<OutputFile> output;      // none when skipped or left out
    std::vector<unsigned char> dataStart;  // a copy: the caller's goes with the call
  };

  // Whether a record of `dataSize` bytes goes to the second thread, which
  // starts here when it is the first to.
  bool InBackground(std::uint64_t dataSize);
  void Queue(Job job);
  void WakeWriter(std::unique_lock<std::mutex>& lock);
  void WriteInBackground();
  // Writes or discards a queued job; false when it is discarded or fails,
  // which sets `failure`.
  bool WriteQueued(Job& job, bool discard, std::exception_ptr& failure) const;
  // Reports what is done; waits first until `ready` holds, when given.
  void ReportDone(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready);
  void ThrowFailure(std::unique_lock<std::mutex>& lock);

  OutputFolder& folder_;
  OnConflict onConflict_;
  const PackageFile& package_;
  const std::atomic<bool>* stop_;
  Report report_;
  WriteNowSink writeNow_;  // until the second thread starts, or when it cannot
  bool secondThreadWanted_ = true;
  std::size_t recordsSeen_ = 0;
  std::size_t mostJobsQueued_;
  // Names of files created for records not reported yet: such a file may
  // still wait to take its name, so a later record of that name goes after
  // it in any case, even when the name seems free (someone may have removed
  // the file under it, and the earlier one would then take the name from the
  // later one). Only the run's thread uses it.
  std::unordered_multiset<std::string> unfinished_;

  // The second thread's side; all of it under mutex_.
  std::mutex mutex_;
  std::condition_variable jobAdded_;  // or the end of the jobs
  std::condition_variable jobDone_;   // or a failure
  std::deque<Job> jobs_;              // given, not yet taken by the writer
  std::size_t bytesQueued_ = 0;       // in the jobs' copies of data
  struct Unwoken {
    std::size_t jobs = 0;
    std::uint64_t bytes = 0;  // of the records' data
  };
  Unwoken unwoken_;             // queued since the writer was last woken
  bool writing_ = false;        // the writer holds a batch of jobs
  std::deque<Job> done_;        // written, not yet reported
  std::exception_ptr failure_;  // the first; later jobs are discarded
  bool noMoreJobs_ = false;
  std::atomic<bool> discardAll_ = false;  // the writer goes away unfinished
  std::thread thread_;                    // last: starts once the rest exists
};

}  // namespace korvalin
