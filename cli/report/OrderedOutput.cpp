// SPDX-License-Identifier: MIT
#include "OrderedOutput.h"

#include <cerrno>

namespace korvalin::cli {

// Every channel starts open with an empty queue, and head_ at 0 makes channel 0 the one that
// writes straight through.
OrderedOutput::OrderedOutput(std::FILE* out, std::FILE* err, std::size_t channels)
    : out_(out), err_(err), pending_(channels), closed_(channels, false) {}

bool OrderedOutput::Out(std::size_t channel, std::string_view text) {
  const std::scoped_lock lock(mutex_);
  // Only the head channel reaches the streams at once; any other channel queues its text, marked
  // with the stream it is for, until Close makes it the head.
  if (channel == head_) {
    Emit(false, text);
  } else {
    pending_[channel].push_back({false, std::string(text)});
  }
  // Queued text is accepted without being written, so the result reflects only failures seen so
  // far, including those caused by earlier channels.
  return !outError_;
}

void OrderedOutput::Err(std::size_t channel, std::string_view text) {
  const std::scoped_lock lock(mutex_);
  if (channel == head_) {
    Emit(true, text);
  } else {
    pending_[channel].push_back({true, std::string(text)});
  }
}

void OrderedOutput::Close(std::size_t channel) {
  const std::scoped_lock lock(mutex_);
  closed_[channel] = true;
  // Everything waiting up to the first channel still open goes out, and
  // that channel writes straight through from now on.
  while (head_ < closed_.size() && closed_[head_]) {
    ++head_;
    // After the last channel closes, head_ equals the channel count, and this check keeps it from
    // indexing past the queues.
    if (head_ < pending_.size()) {
      // Example: with three channels, closing 1 only marks it; closing 0 then moves head_ to 1,
      // flushes its queue, moves on to 2 and flushes that, stopping there while 2 is open.
      for (const Piece& piece : pending_[head_]) {
        Emit(piece.toErr, piece.text);
      }
      pending_[head_].clear();
      // The flushed channel never queues again, since it is now the head or closed, so its memory
      // is given back.
      pending_[head_].shrink_to_fit();
    }
  }
}

std::optional<std::error_code> OrderedOutput::OutError() const {
  const std::scoped_lock lock(mutex_);
  return outError_;
}

void OrderedOutput::Emit(bool toErr, std::string_view text) {
  if (toErr) {
    // What a package says on standard error follows what it said before.
    if (!outError_) std::fflush(out_);
    std::fwrite(text.data(), 1, text.size(), err_);
    std::fflush(err_);
    return;
  }
  if (outError_) {
    return;
  }
  // errno is cleared so that a failed write that sets no errno is reported as EIO rather than as
  // an older error.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
    outError_ = std::error_code(errno != 0 ? errno : EIO, std::generic_category());
  }
}

void ReportWriteError(std::error_code reason) {
  if (reason != std::errc::broken_pipe) {
    std::fprintf(stderr, "korvalin-cli: write error: %s\n", reason.message().c_str());
  }
}

}  // namespace korvalin::cli
