// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "CliOptions.h"
#include "EmbeddedRecord.h"
#include "OrderedOutput.h"

namespace korvalin::cli {

// Standard output has failed: the run stops, and the program reports it
// once at the end.
struct StdoutFailed {};

// What one package's run found and did, as text for people or as JSON
// Lines for scripts, on that package's channel of the shared output. The
// methods throw StdoutFailed when standard output cannot be written.
class Report {
 public:
  Report(OrderedOutput& output, std::size_t channel, std::string package, const CliOptions& options)
      : output_(output), channel_(channel), package_(std::move(package)), options_(options) {}

  // A package that holds no record at all: a warning, not a failure.
  void NoRecords();
  // The package as messages name it.
  const std::string& Package() const { return package_; }

  // Listing.
  void ListHeader();
  void Listed(const EmbeddedRecord& record, const std::optional<std::string>& outputName,
              std::string_view type, bool selected);
  void ListTotals(std::int64_t records, std::uint64_t bytes);

  // Extraction. `path` is where the file went; `sha256` is empty unless
  // the report is JSON.
  void Written(const EmbeddedRecord& record, const std::string& writtenAs, const std::string& path,
               std::string_view type, const std::string& sha256);
  void SkippedAsExisting(const EmbeddedRecord& record, const std::string& outputName,
                         const std::string& path);
  void Deselected(const EmbeddedRecord& record, const std::optional<std::string>& outputName);
  void Extracted(std::int64_t files);

  // Drawings turned into SVG, and the gallery page. `source` is the name
  // the drawing was written under (or selected by, with --to-stdout).
  void Converted(const std::string& source, const std::string& svgName, const std::string& path,
                 const std::string& svg);
  void ConversionKept(const std::string& source, const std::string& svgName);
  void NotConverted(const std::string& source, const std::string& svgName,
                    const std::string& reason);
  void Drawings(std::int64_t converted, std::int64_t drawings);
  void GalleryWritten(const std::string& pageName, const std::string& path,
                      const std::string& page);
  // Something that went wrong without failing the package's run.
  void Warning(const std::string& text);

  // Record data for --to-stdout.
  void Data(std::span<const unsigned char> bytes);

  // The run failed: `message` (the engine's text) and `reason` (the
  // system's, may be empty) on standard error, and in the JSON report.
  void Failed(const std::string& message, const std::string& reason, const std::string& detail);

 private:
  void Line(const std::string& line);

  OrderedOutput& output_;
  std::size_t channel_;
  std::string package_;
  const CliOptions& options_;
};

}  // namespace korvalin::cli
