#include "ExtractError.h"

namespace korvalin {

ExtractError ExtractError::CannotOpenFile(const std::string& path) {
  return ExtractError("Cannot open file " + path);
}

ExtractError ExtractError::StreamReadError() { return ExtractError("Stream read error"); }

ExtractError ExtractError::CannotCreateFile(const std::string& name) {
  return ExtractError("Cannot create file " + name);
}

ExtractError ExtractError::StreamWriteError() { return ExtractError("Stream write error"); }

ExtractError ExtractError::OutputLimitExceeded(std::uint64_t ratio) {
  return ExtractError("Output limit exceeded: the package writes more than " +
                      std::to_string(ratio) + " times its size");
}

}  // namespace korvalin
