// SPDX-License-Identifier: MIT
#include "RecordWriter.h"

#include <chrono>
#include <iterator>
#include <system_error>
#include <utility>

#include "RunInterrupted.h"

namespace korvalin {
namespace {

// How far the finding of records may run ahead of the writing: enough to
// keep both threads busy across a few large files, little enough that memory
// stays small and a stop or a failure has little to undo.
constexpr std::size_t kMostJobsQueued = 256;
constexpr std::size_t kMostBytesQueued = std::size_t{2} << 20;
// Records written on the calling thread before the second one starts.
constexpr std::size_t kRecordsBeforeSecondThread = 8;
// The writer, once idle, is woken for this many records or bytes of data at
// once: waking it for every small file costs two thread switches each, which
// is most of the gain when the other processor is busy.
constexpr std::size_t kJobsPerWake = 32;
constexpr std::uint64_t kBytesPerWake = std::uint64_t{1} << 20;
constexpr std::chrono::milliseconds kLongestWait{50};

}  // namespace

RecordWriter::RecordWriter(const PackageFile& package, const std::atomic<bool>* stop,
                           bool secondThread, Report report)
    : package_(package), stop_(stop), report_(std::move(report)), secondThread_(secondThread) {}

RecordWriter::~RecordWriter() {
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

bool RecordWriter::InBackground() {
  if (!thread_.joinable() && secondThread_ && ++recordsSeen_ > kRecordsBeforeSecondThread) {
    try {
      thread_ = std::thread([this] { WriteInBackground(); });
    } catch (const std::system_error&) {
      secondThread_ = false;  // no thread to be had: the run writes on its own, as on one processor
    }
  }
  return thread_.joinable();
}

void RecordWriter::WriteNow(const EmbeddedRecord& record, OutputFile& output,
                            std::span<const unsigned char> inMemory) const {
  try {
    output.Write(inMemory);
    output.CopyFrom(package_, record.DataOffset() + inMemory.size(),
                    record.dataSize - inMemory.size(), stop_);
  } catch (const RunInterrupted&) {
    output.Discard();
    throw;
  }
  output.Finish();
}

void RecordWriter::Write(const EmbeddedRecord& record, std::optional<OutputFile> output,
                         HeldBytes inMemory) {
  if (InBackground()) {
    Queue({record, std::move(output), std::move(inMemory), std::nullopt});
    return;
  }
  if (!output) {
    report_(record, Outcome::skipped, {});
    return;
  }
  WriteNow(record, *output, inMemory.bytes);
  report_(record, Outcome::written, output->Name());
}

void RecordWriter::LeaveOut(const EmbeddedRecord& record, const std::string& name) {
  if (InBackground()) {
    Queue({record, std::nullopt, {}, name});
    return;
  }
  report_(record, Outcome::leftOut, name);
}

void RecordWriter::Queue(Job job) {
  std::unique_lock lock(mutex_);
  try {
    // A block is counted whole, once, however few of its bytes a job needs.
    const unsigned char* const block = job.inMemory.block.get();
    const std::size_t size =
        (block == nullptr || block == lastBlockQueued_) ? 0 : job.inMemory.blockSize;
    const auto roomForIt = [&] {
      return failure_ || jobs_.empty() ||
             (jobs_.size() < kMostJobsQueued && bytesQueued_ + size <= kMostBytesQueued);
    };
    if (!roomForIt()) {
      WakeWriter(lock);
    }
    ReportDone(lock, roomForIt);
    if (failure_) {
      ThrowFailure(lock);
    }
    bytesQueued_ += size;
    lastBlockQueued_ = block != nullptr ? block : lastBlockQueued_;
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

void RecordWriter::WakeWriter(std::unique_lock<std::mutex>& lock) {
  unwoken_ = {};
  lock.unlock();
  jobAdded_.notify_one();
  lock.lock();
}

void RecordWriter::Finish() {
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

void RecordWriter::ReportDone(std::unique_lock<std::mutex>& lock,
                              const std::function<bool()>& ready) {
  for (;;) {
    while (!done_.empty()) {
      const Done done = std::move(done_.front());
      done_.pop_front();
      lock.unlock();
      report_(done.record, done.outcome, done.name);
      lock.lock();
    }
    if (ready()) {
      return;
    }
    jobDone_.wait(lock, [&] { return !done_.empty() || ready(); });
  }
}

void RecordWriter::ThrowFailure(std::unique_lock<std::mutex>& lock) {
  // The writer discards what is left; once it has, only files of records
  // before the failure remain, and those are reported first.
  WakeWriter(lock);
  ReportDone(lock, [this] { return jobs_.empty() && !writing_; });
  std::rethrow_exception(failure_);
}

std::optional<RecordWriter::Done> RecordWriter::WriteQueued(Job& job, bool discard,
                                                            std::exception_ptr& failure) const {
  Done done{std::move(job.record), Outcome::skipped, {}};
  if (job.leftOutAs) {
    done.outcome = Outcome::leftOut;
    done.name = std::move(*job.leftOutAs);
  } else if (job.output && discard) {
    job.output->Discard();
  } else if (job.output) {
    try {
      WriteNow(done.record, *job.output, job.inMemory.bytes);
      done.outcome = Outcome::written;
      done.name = job.output->Name();
    } catch (...) {
      failure = std::current_exception();
      return std::nullopt;
    }
  }
  if (discard) {
    return std::nullopt;
  }
  return done;
}

void RecordWriter::WriteInBackground() {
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
    std::vector<Done> done;
    while (!batch.empty()) {
      discard = discard || failure || discardAll_;
      if (auto result = WriteQueued(batch.front(), discard, failure)) {
        done.push_back(std::move(*result));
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
