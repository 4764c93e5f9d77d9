#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvalin {

// The one error a run reports. Its message is the text shown to the user.
class ExtractError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  static ExtractError CannotOpenFile(const std::string& path);
  static ExtractError StreamReadError();
  static ExtractError CannotCreateFile(const std::string& name);
  static ExtractError StreamWriteError();
  static ExtractError OutputLimitExceeded(std::uint64_t ratio);
};

}  // namespace korvalin
