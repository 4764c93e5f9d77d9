// SPDX-License-Identifier: MIT
#include "ExtractError.h"

namespace korvalin {

// The reason travels apart from the message, so the text stays exactly "Cannot open file " and the
// path.
ExtractError ExtractError::CannotOpenFile(const std::string& path, std::error_code reason) {
  return ExtractError("Cannot open file " + path, reason);
}

ExtractError ExtractError::StreamReadError() { return ExtractError("Stream read error"); }

ExtractError ExtractError::CannotCreateFile(const std::string& name, std::error_code reason) {
  return ExtractError("Cannot create file " + name, reason);
}

ExtractError ExtractError::StreamWriteError(std::error_code reason) {
  return ExtractError("Stream write error", reason);
}

// Only the ratio appears; for example, 100 gives "more than 100 times its size", and the fixed
// allowance is left unmentioned.
ExtractError ExtractError::OutputLimitExceeded(std::uint64_t ratio) {
  return ExtractError("Output limit exceeded: the package writes more than " +
                      std::to_string(ratio) + " times its size");
}

}  // namespace korvalin
