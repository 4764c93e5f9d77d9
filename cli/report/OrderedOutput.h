// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace korvalin::cli {

// Standard output and standard error shared by packages that run at once.
// Each package writes whole lines (or data) to its own channel; the text
// reaches the streams in package order, at once for the earliest package
// still running and when its turn comes for the others. Failed writes to
// standard output are remembered, and nothing more is written there.
class OrderedOutput {
 public:
  OrderedOutput(std::FILE* out, std::FILE* err, std::size_t channels);

  // Returns false once standard output has failed.
  bool Out(std::size_t channel, std::string_view text);
  void Err(std::size_t channel, std::string_view text);
  // The channel has no more to say; later ones may go on.
  void Close(std::size_t channel);

  // Why standard output failed, if it did.
  std::optional<std::error_code> OutError() const;

 private:
  struct Piece {
    bool toErr = false;
    std::string text;
  };

  void Emit(bool toErr, std::string_view text);

  mutable std::mutex mutex_;
  std::FILE* out_;
  std::FILE* err_;
  std::vector<std::vector<Piece>> pending_;
  std::vector<bool> closed_;
  std::size_t head_ = 0;
  std::optional<std::error_code> outError_;
};

// Says on standard error that standard output could not be written, unless
// it was a reader that went away (a closed pipe), which needs no message.
void ReportWriteError(std::error_code reason);

}  // namespace korvalin::cli
