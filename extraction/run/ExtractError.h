// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "EmbeddedRecord.h"

namespace korvalin {

// The one error a run reports. Its message is the text shown to the user;
// its kind tells front ends what failed without reading that text, and the
// system's reason and the record it failed at, when there are such, travel
// beside it for front ends that show more.
class ExtractError : public std::runtime_error {
 public:
  enum class Kind {
    cannotOpenFile,       // the package
    streamRead,           // the package ends or fails to read inside a record
    outOfMemory,          // no memory for a record
    cannotCreateFile,     // an output file, or the name allows none
    streamWrite,          // an output file could not be written in full
    outputLimitExceeded,  // the run would write more than it may
  };

  ExtractError(Kind kind, const std::string& message, std::error_code reason = {})
      : std::runtime_error(message), kind_(kind), reason_(reason) {}

  static ExtractError CannotOpenFile(const std::string& path, std::error_code reason = {});
  static ExtractError StreamReadError();
  static ExtractError OutOfMemory();
  static ExtractError CannotCreateFile(const std::string& name, std::error_code reason = {});
  static ExtractError StreamWriteError(std::error_code reason = {});
  static ExtractError OutputLimitExceeded(std::uint64_t ratio, std::uint64_t limit);

  Kind GetKind() const { return kind_; }
  // Empty when the system gave no reason.
  std::error_code Reason() const { return reason_; }
  // The record the run failed at, when it failed at one.
  const std::optional<EmbeddedRecord>& Record() const { return record_; }

  // Names the record the run failed at, unless one is named already: the
  // first to know it says so.
  void AtRecord(const EmbeddedRecord& record) {
    if (!record_) {
      record_ = record;
    }
  }

 private:
  Kind kind_;
  std::error_code reason_;
  std::optional<EmbeddedRecord> record_;
};

}  // namespace korvalin
