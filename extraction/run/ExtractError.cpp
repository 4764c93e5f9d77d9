// SPDX-License-Identifier: MIT
#include "ExtractError.h"

namespace korvalin {

// The system's reason travels beside the message rather than in it, so the text shown reads the
// same whatever the cause.
ExtractError ExtractError::CannotOpenFile(const std::string& path, std::error_code reason) {
  return {Kind::cannotOpenFile, "Cannot open file " + path, reason};
}

// No system reason here, so Reason() stays empty.
ExtractError ExtractError::StreamReadError() { return {Kind::streamRead, "Stream read error"}; }

ExtractError ExtractError::OutOfMemory() {
  return {Kind::outOfMemory, "Out of memory while expanding memory stream"};
}

// The name is the one a record asked for, so a user can tell which output could not be made.
ExtractError ExtractError::CannotCreateFile(const std::string& name, std::error_code reason) {
  return {Kind::cannotCreateFile, "Cannot create file " + name, reason};
}

ExtractError ExtractError::StreamWriteError(std::error_code reason) {
  return {Kind::streamWrite, "Stream write error", reason};
}

// Example: with a ratio of 100 and no allowance, a 4096-byte package gives "more than 100 times
// its size (409600 bytes)"; any allowance is included in the byte count.
ExtractError ExtractError::OutputLimitExceeded(std::uint64_t ratio, std::uint64_t limit) {
  return {Kind::outputLimitExceeded, "Output limit exceeded: the package writes more than " +
                                         std::to_string(ratio) + " times its size (" +
                                         std::to_string(limit) + " bytes)"};
}

}  // namespace korvalin
