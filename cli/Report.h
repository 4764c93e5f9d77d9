#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "CliOptions.h"
#include "PackageReader.h"

namespace korvalin::cli {

// Writes what a run found and did to standard output, as text for people or
// as JSON Lines for scripts.
class Report {
 public:
  Report(std::FILE* out, Format format, bool quiet) : out_(out), format_(format), quiet_(quiet) {}

  // A record seen by a listing.
  void Listed(const std::string& package, const EmbeddedRecord& record,
              const std::optional<std::string>& outputName);
  // A record met by an extraction: written under `writtenAs`, or skipped.
  void Extracted(const std::string& package, const EmbeddedRecord& record,
                 const std::optional<std::string>& writtenAs);
  void Finished(const std::string& package, Mode mode, std::int64_t count);
  void Failed(const std::string& package, const std::string& message);

 private:
  std::FILE* out_;
  Format format_;
  bool quiet_;
};

// The text with control characters replaced, so that names from a package
// cannot drive the terminal.
std::string Printable(const std::string& text);

}  // namespace korvalin::cli
