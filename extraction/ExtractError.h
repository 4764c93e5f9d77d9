// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

namespace korvalin {

// The one error a run reports. Its message is the text shown to the user;
// the system's reason, when it gave one, travels beside it for front ends
// that show more than that text.
class ExtractError : public std::runtime_error {
 public:
  explicit ExtractError(const std::string& message, std::error_code reason = {})
      : std::runtime_error(message), reason_(reason) {}

  static ExtractError CannotOpenFile(const std::string& path, std::error_code reason = {});
  static ExtractError StreamReadError();
  static ExtractError CannotCreateFile(const std::string& name, std::error_code reason = {});
  static ExtractError StreamWriteError(std::error_code reason = {});
  static ExtractError OutputLimitExceeded(std::uint64_t ratio);

  // Empty when the system gave no reason.
  std::error_code Reason() const { return reason_; }

 private:
  std::error_code reason_;
};

}  // namespace korvalin
