// SPDX-License-Identifier: MIT
#include "RecordWriter.h"

#include <utility>

#include "RunInterrupted.h"

namespace korvalin {
namespace {

// How far the finding of records may run ahead of the writing: enough to
// keep both threads busy across a few large files, little enough that memory
// stays small and a stop or a failure has little to undo.
constexpr std::size_t kMostJobsQueued = 256;
constexpr std::size_t kMostBytesQueued = std::size_t{4} << 20;
// Records written on the calling thread before the second one starts.
constexpr std::size_t kRecordsBeforeSecondThread = 8;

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
    thread_ = std::thread([this] { WriteInBackground(); });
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
                         std::span<const unsigned char> inMemory) {
  if (InBackground()) {
    Queue({record, std::move(output), {inMemory.begin(), inMemory.end()}, std::nullopt});
    return;
  }
  if (!output) {
    report_(record, Outcome::skipped, {});
    return;
  }
  WriteNow(record, *output, inMemory);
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
    const std::size_t size = job.inMemory.size();
    ReportDone(lock, [&] {
      const bool roomForIt =
          jobs_.size() < kMostJobsQueued && bytesQueued_ + size <= kMostBytesQueued;
      return failure_ || roomForIt || jobs_.empty();
    });
    if (failure_) {
      ThrowFailure(lock);
    }
    bytesQueued_ += size;
    jobs_.push_back(std::move(job));
  } catch (...) {
    // Not given to the writer: this record's file must not stay either.
    if (job.output) {
      job.output->Discard();
    }
    throw;
  }
  lock.unlock();
  jobAdded_.notify_one();
}

void RecordWriter::Finish() {
  if (!thread_.joinable()) {
    return;
  }
  std::unique_lock lock(mutex_);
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
  ReportDone(lock, [this] { return jobs_.empty() && !writing_; });
  std::rethrow_exception(failure_);
}

void RecordWriter::WriteInBackground() {
  std::unique_lock lock(mutex_);
  for (;;) {
    jobAdded_.wait(lock, [this] { return !jobs_.empty() || noMoreJobs_; });
    if (jobs_.empty()) {
      return;
    }
    std::optional<Job> job(std::move(jobs_.front()));
    jobs_.pop_front();
    bytesQueued_ -= job->inMemory.size();
    writing_ = true;
    const bool discard = failure_ || discardAll_;
    lock.unlock();

    std::exception_ptr failure;
    Done done{std::move(job->record), Outcome::skipped, {}};
    if (job->leftOutAs) {
      done.outcome = Outcome::leftOut;
      done.name = std::move(*job->leftOutAs);
    } else if (job->output && discard) {
      job->output->Discard();
    } else if (job->output) {
      try {
        WriteNow(done.record, *job->output, job->inMemory);
        done.outcome = Outcome::written;
        done.name = job->output->Name();
      } catch (...) {
        failure = std::current_exception();
      }
    }
    job.reset();  // an unfinished temporary file goes before anyone hears of the failure

    lock.lock();
    writing_ = false;
    if (failure) {
      failure_ = failure;
    } else if (!discard) {
      done_.push_back(std::move(done));
    }
    jobDone_.notify_all();
  }
}

}  // namespace korvalin
