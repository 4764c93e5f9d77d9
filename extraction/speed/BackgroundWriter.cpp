// SPDX-License-Identifier: MIT
#include "BackgroundWriter.h"

#include <chrono>
#include <iterator>
#include <system_error>
#include <utility>

#include "ExtractError.h"

namespace korvalin {
namespace {

// How far the finding of records may run ahead of the writing: enough to
// keep both threads busy across a few large files, little enough that memory
// stays small and a stop or a failure has little to undo.
constexpr std::size_t kMostBytesQueued = std::size_t{2} << 20;
// Records written on the run's thread before the second one starts, unless
// one large enough to be worth a thread of its own comes first: while the
// system copies it, the run searches on through its data.
constexpr std::size_t kRecordsBeforeSecondThread = 8;
constexpr std::uint64_t kRecordWorthAThread = std::uint64_t{1} << 20;
// The writer, once idle, is woken for this many records or bytes of data at
// once: waking it for every small file costs two thread switches each, which
// is most of the gain when the other processor is busy.
constexpr std::size_t kJobsPerWake = 32;
constexpr std::uint64_t kBytesPerWake = std::uint64_t{1} << 20;
constexpr std::chrono::milliseconds kLongestWait{50};

}  // namespace

BackgroundWriter::BackgroundWriter(OutputFolder& folder, OnConflict onConflict,
                                   const PackageFile& package, const std::atomic<bool>* stop,
                                   Report report, std::size_t mostFilesOpen)
    : folder_(folder),
      onConflict_(onConflict),
      package_(package),
      stop_(stop),
      report_(std::move(report)),
      writeNow_(folder, onConflict, package, stop, report_),
      mostJobsQueued_(std::max<std::size_t>(mostFilesOpen, 1)) {}

BackgroundWriter::~BackgroundWriter() {
  if (!thread_.joinable()) {
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    noMoreJobs_ = true;
    discardAll_ = true;
  }
  jobAdded_.notify_all();
  thread_.join();
}

bool BackgroundWriter::InBackground(std::uint64_t dataSize) {
  if (!thread_.joinable() && secondThreadWanted_ &&
      (++recordsSeen_ > kRecordsBeforeSecondThread || dataSize >= kRecordWorthAThread)) {
    try {
      thread_ = std::thread([this] { WriteInBackground(); });
    } catch (const std::system_error&) {
      secondThreadWanted_ = false;  // no thread to be had: write on the run's own
    }
  }
  return thread_.joinable();
}

void BackgroundWriter::Take(const EmbeddedRecord& record, const std::string& name,
                            std::span<const unsigned char> dataStart) {
  if (!InBackground(record.dataSize)) {
    writeNow_.Take(record, name, dataStart);
    return;
  }
  std::optional<OutputFile> output =
      onConflict_ == OnConflict::overwrite && unfinished_.contains(name)
          ? std::optional(folder_.CreateAside(name))
          : folder_.Create(name, onConflict_);
  Job job{record, {RecordOutcome::Kind::skipped, name}, std::move(output), {}};
  if (job.output) {
    job.outcome.kind = RecordOutcome::Kind::written;
    job.outcome.name = job.output->Name();
    job.dataStart.assign(dataStart.begin(), dataStart.end());
    unfinished_.insert(job.outcome.name);
  }
  Queue(std::move(job));
}

void BackgroundWriter::LeaveOut(const EmbeddedRecord& record, const std::string& name) {
  if (!InBackground(0)) {
    writeNow_.LeaveOut(record, name);
    return;
  }
  Queue({record, {RecordOutcome::Kind::leftOut, name}, std::nullopt, {}});
}

void BackgroundWriter::Queue(Job job) {
  std::unique_lock lock(mutex_);
  try {
    const std::size_t size = job.dataStart.size();
    const auto roomForIt = [&] {
      return failure_ || jobs_.empty() ||
             (jobs_.size() < mostJobsQueued_ && bytesQueued_ + size <= kMostBytesQueued);
    };
    if (!roomForIt()) {
      WakeWriter(lock);
    }
    ReportDone(lock, roomForIt);
    if (failure_) {
      ThrowFailure(lock);
    }
    bytesQueued_ += size;
    unwoken_.jobs += 1;
    unwoken_.bytes += job.record.dataSize;
    jobs_.push_back(std::move(job));
  } catch (...) {
    // Not given to the writer: this record's file must not stay either.
    if (job.output) {
      job.output->Discard();
    }
    throw;
  }
  if (unwoken_.jobs >= kJobsPerWake || unwoken_.bytes >= kBytesPerWake) {
    WakeWriter(lock);
  }
}

void BackgroundWriter::WakeWriter(std::unique_lock<std::mutex>& lock) {
  unwoken_ = {};
  lock.unlock();
  jobAdded_.notify_one();
  lock.lock();
}

void BackgroundWriter::Flush() {
  if (!thread_.joinable()) {
    return;
  }
  std::unique_lock lock(mutex_);
  WakeWriter(lock);
  ReportDone(lock, [this] { return failure_ || (jobs_.empty() && !writing_); });
  if (failure_) {
    ThrowFailure(lock);
  }
}

void BackgroundWriter::ReportDone(std::unique_lock<std::mutex>& lock,
                                  const std::function<bool()>& ready) {
  for (;;) {
    while (!done_.empty()) {
      const Job done = std::move(done_.front());
      done_.pop_front();
      lock.unlock();
      if (done.outcome.kind == RecordOutcome::Kind::written) {
        unfinished_.erase(unfinished_.find(done.outcome.name));
      }
      report_(done.record, done.outcome);
      lock.lock();
    }
    if (ready()) {
      return;
    }
    jobDone_.wait(lock, [&] { return !done_.empty() || ready(); });
  }
}

void BackgroundWriter::ThrowFailure(std::unique_lock<std::mutex>& lock) {
  // The writer discards what is left; once it has, only files of records
  // before the failure remain, and those are reported first.
  WakeWriter(lock);
  ReportDone(lock, [this] { return jobs_.empty() && !writing_; });
  std::rethrow_exception(failure_);
}

bool BackgroundWriter::WriteQueued(Job& job, bool discard, std::exception_ptr& failure) const {
  if (!job.output) {
    return !discard;  // nothing to write, only to report
  }
  if (discard) {
    job.output->Discard();
    return false;
  }
  try {
    WriteRecordFile(*job.output, package_, job.record, job.dataStart, stop_);
    job.dataStart = {};
    return true;
  } catch (...) {
    failure = std::current_exception();
    return false;
  }
}

void BackgroundWriter::WriteInBackground() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // Woken for a batch, or on its own after a while for whatever is there:
    // files the run has created wait no longer than that for their bytes,
    // even while it searches a long stretch without a record.
    while (jobs_.empty() && !noMoreJobs_) {
      jobAdded_.wait_for(lock, kLongestWait);
    }
    if (jobs_.empty()) {
      return;
    }
    // All that is queued, at once: the lock is taken twice a batch, not
    // twice a file.
    std::deque<Job> batch;
    batch.swap(jobs_);
    bytesQueued_ = 0;
    writing_ = true;
    bool discard = failure_ || discardAll_;
    lock.unlock();

    std::exception_ptr failure;
    std::vector<Job> done;
    while (!batch.empty()) {
      discard = discard || failure || discardAll_;
      if (WriteQueued(batch.front(), discard, failure)) {
        done.push_back(std::move(batch.front()));
      }
      // An unfinished temporary file goes before anyone hears of the failure.
      batch.pop_front();
    }

    lock.lock();
    writing_ = false;
    if (failure) {
      failure_ = failure;
    }
    std::move(done.begin(), done.end(), std::back_inserter(done_));
    jobDone_.notify_all();
  }
}

}  // namespace korvalin
