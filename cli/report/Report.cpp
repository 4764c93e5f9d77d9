// SPDX-License-Identifier: MIT
#include "Report.h"

#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Base64.h"
#include "Printable.h"
#include "Sha256.h"
#include "Utf8Text.h"

namespace korvalin::cli {
namespace {

using Json = nlohmann::ordered_json;

// The version of the JSON Lines: it changes when a field changes its
// meaning or goes away, not when one is added.
constexpr int kSchema = 1;

// A string as JSON: as it is when it is UTF-8; otherwise (a path given on
// the command line can be any bytes) its exact bytes in Base64 with the
// form a terminal would show.
Json Text(const std::string& text) {
  if (IsUtf8(text)) {
    return text;
  }
  // A script gets an object here instead of a string. "bytes" keeps the exact bytes, and "text"
  // has "?" in place of control characters and non-UTF-8 bytes.
  return Json{{"bytes", Base64(text)}, {"text", Printable(text)}};
}

// Hashes text built in memory, such as an SVG or the gallery page, byte for byte, so those lines
// carry a sha256 like the records do.
std::string Sha256Of(const std::string& text) {
  Sha256 sha;
  sha.Update(std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
  return sha.HexDigest();
}

// An absent name becomes JSON null, so the key is still present in the line.
Json NameOrNull(const std::optional<std::string>& name) { return name ? Text(*name) : Json(); }

// Every line starts with what kind of line it is and for which package.
Json LineOf(std::string_view type, const std::string& package) {
  // ordered_json keeps insertion order, so these three keys lead every line in this order.
  return Json{{"type", type}, {"schema", kSchema}, {"package", Text(package)}};
}

Json RecordLine(std::string_view type, const std::string& package, const EmbeddedRecord& record) {
  Json json = LineOf(type, package);
  // markerOffset goes out as "offset", the same number the text listing shows in its Offset
  // column.
  json["offset"] = record.markerOffset;
  json["recordPosition"] = record.recordPosition;
  json["dataSize"] = record.dataSize;
  json["storedName"] = Text(record.storedName);
  return json;
}

std::string Dump(const Json& json) {
  // Text() has made every string UTF-8; should one slip through, the line
  // is still written.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Printf(const char* format, auto... values) {
  // A null buffer makes snprintf return only the length needed without the terminator. The string
  // gets one more byte for the terminator snprintf writes, and pop_back drops it. Example: "%d"
  // with 42 gives length 2, a buffer of 3 and "42".
  const int length = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, values...);
  text.pop_back();
  return text;
}

std::string Bytes(std::uint64_t size) {
  // Example: 1 gives "1 byte" and 0 gives "0 bytes".
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

// Offset and size are right-aligned in 12 and 11 columns and the type is left-aligned in 13. The
// header, the rows and the totals all use it so that their columns line up.
constexpr char kListRow[] = "%12s %11s  %-13s  %s";

}  // namespace

void Report::Line(const std::string& line) {
  // Once standard output has failed, throwing ends the package's run instead of producing more
  // lines.
  if (!output_.Out(channel_, line + "\n")) {
    throw StdoutFailed{};
  }
}

void Report::NoRecords() {
  // Goes to standard error in both formats; the JSON report gets no line for it.
  output_.Err(channel_, "korvalin-cli: " + Printable(package_) + ": no records found\n");
}

void Report::ListHeader() {
  if (options_.format == Format::text) {
    if (options_.severalPackages) {
      // As ls heads each folder's listing: a blank line between packages.
      if (channel_ > 0) Line("");
      Line(Printable(package_) + ":");
    }
    // JSON has no header line.
    Line(Printf(kListRow, "Offset", "Size", "Type", "Name"));
  }
}

void Report::Listed(const EmbeddedRecord& record, const std::optional<std::string>& outputName,
                    std::string_view type, bool selected) {
  // JSON reports every record along with "selected", while text lists only the selected ones.
  if (options_.format == Format::json) {
    Json json = RecordLine("record", package_, record);
    json["outputName"] = NameOrNull(outputName);
    json["contentType"] = type;
    json["selected"] = selected;
    Line(Dump(json));
  } else if (selected) {
    // A record without a usable output name is still listed, with its stored name in quotes.
    const std::string name = outputName
                                 ? Printable(*outputName)
                                 : "(no valid file name: \"" + Printable(record.storedName) + "\")";
    Line(Printf(kListRow, std::to_string(record.markerOffset).c_str(),
                std::to_string(record.dataSize).c_str(), std::string(type).c_str(), name.c_str()));
  }
}

void Report::ListTotals(std::int64_t records, std::uint64_t bytes) {
  if (options_.format == Format::json) {
    Json json = LineOf("summary", package_);
    json["records"] = records;
    json["dataSize"] = bytes;
    Line(Dump(json));
  } else {
    // The offset and type columns stay blank. Example: 1 record of 40 bytes shows "40" under Size
    // and "1 record" as the name.
    Line(Printf(kListRow, "", std::to_string(bytes).c_str(), "",
                (std::to_string(records) + (records == 1 ? " record" : " records")).c_str()));
  }
}

void Report::Written(const EmbeddedRecord& record, const std::string& writtenAs,
                     const std::string& path, std::string_view type, const std::string& sha256) {
  if (options_.format == Format::json) {
    Json json = RecordLine("file", package_, record);
    json["outputName"] = Text(writtenAs);
    json["path"] = Text(path);
    json["contentType"] = type;
    json["sha256"] = sha256;
    Line(Dump(json));
  } else if (options_.verbose) {
    // In text, writes are shown only with verbose, and sha256 is not used.
    Line("written: " + Printable(path) + " (" + Bytes(record.dataSize) + ")");
  }
}

void Report::SkippedAsExisting(const EmbeddedRecord& record, const std::string& outputName,
                               const std::string& path) {
  // Text says nothing about files left as they were.
  if (options_.format == Format::json) {
    Json json = RecordLine("skipped", package_, record);
    json["outputName"] = Text(outputName);
    json["path"] = Text(path);
    Line(Dump(json));
  }
}

void Report::Deselected(const EmbeddedRecord& record,
                        const std::optional<std::string>& outputName) {
  if (options_.format == Format::json) {
    Json json = RecordLine("leftOut", package_, record);
    json["outputName"] = NameOrNull(outputName);
    Line(Dump(json));
  }
}

void Report::Extracted(std::int64_t files) {
  if (options_.format == Format::json) {
    Json json = LineOf("summary", package_);
    json["files"] = files;
    Line(Dump(json));
  } else if (!options_.quiet && options_.mode == Mode::extract) {
    Line(Printf("Done. %" PRId64 " files.", files));
  }
}

void Report::Converted(const std::string& source, const std::string& svgName,
                       const std::string& path, const std::string& svg) {
  if (options_.format == Format::json) {
    Json json = LineOf("file", package_);
    json["source"] = Text(source);
    json["outputName"] = Text(svgName);
    json["path"] = Text(path);
    json["contentType"] = "svg";
    // The size comes from the SVG text, since it is built rather than stored in the package.
    json["size"] = svg.size();
    json["sha256"] = Sha256Of(svg);
    Line(Dump(json));
  } else if (options_.verbose) {
    Line("written: " + Printable(path) + " (" + Bytes(svg.size()) + ")");
  }
}

void Report::ConversionKept(const std::string& source, const std::string& svgName) {
  if (options_.format == Format::json) {
    Json json = LineOf("skipped", package_);
    json["source"] = Text(source);
    json["outputName"] = Text(svgName);
    Line(Dump(json));
  }
}

void Report::NotConverted(const std::string& source, const std::string& svgName,
                          const std::string& reason) {
  // The warning goes to standard error in both formats, and JSON adds its own line as well.
  Warning(source + ": not converted: " + reason);
  if (options_.format == Format::json) {
    Json json = LineOf("notConverted", package_);
    json["source"] = Text(source);
    json["outputName"] = Text(svgName);
    json["reason"] = Text(reason);
    Line(Dump(json));
  }
}

void Report::Drawings(std::int64_t converted, std::int64_t drawings) {
  if (options_.format == Format::json) {
    Json json = LineOf("conversions", package_);
    json["drawings"] = drawings;
    json["converted"] = converted;
    Line(Dump(json));
  } else if (!options_.quiet && drawings > 0) {
    // Example: 1 drawing gives "Converted 1 of 1 drawing to SVG." and 3 give "drawings".
    output_.Err(channel_, Printf("Converted %" PRId64 " of %" PRId64 " drawing%s to SVG.\n",
                                 converted, drawings, drawings == 1 ? "" : "s"));
  }
}

void Report::GalleryWritten(const std::string& pageName, const std::string& path,
                            const std::string& page) {
  if (options_.format == Format::json) {
    Json json = LineOf("file", package_);
    json["outputName"] = Text(pageName);
    json["path"] = Text(path);
    json["contentType"] = "html";
    json["size"] = page.size();
    json["sha256"] = Sha256Of(page);
    Line(Dump(json));
  } else if (options_.verbose) {
    Line("written: " + Printable(path) + " (gallery)");
  }
}

void Report::Warning(const std::string& text) {
  output_.Err(channel_, "korvalin-cli: " + Printable(package_) + ": " + Printable(text) + "\n");
}

void Report::Data(std::span<const unsigned char> bytes) {
  // The bytes go out as they are: no newline and no Printable.
  if (!output_.Out(channel_,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    throw StdoutFailed{};
  }
}

void Report::Failed(const std::string& message, const std::string& reason,
                    const std::string& detail) {
  // detail is appended with no separator of its own and appears only in this message, not in the
  // JSON line.
  output_.Err(channel_, "korvalin-cli: " + Printable(package_) + ": " + Printable(message) +
                            (reason.empty() ? "" : ": " + Printable(reason)) + Printable(detail) +
                            "\n");
  if (options_.format == Format::json) {
    Json json = LineOf("error", package_);
    json["message"] = Text(message);
    if (!reason.empty()) json["reason"] = Text(reason);
    // Failed may run while an earlier StdoutFailed is being handled, and catching this keeps it
    // from throwing again.
    try {
      Line(Dump(json));
    } catch (const StdoutFailed&) {
      // Reported once at the end.
    }
  }
}

}  // namespace korvalin::cli
