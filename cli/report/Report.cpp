// SPDX-License-Identifier: MIT
#include "Report.h"

#include <cinttypes>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "Printable.h"

namespace korvalin::cli {
namespace {

using Json = nlohmann::ordered_json;

Json RecordJson(const std::string& package, const EmbeddedRecord& record) {
  return Json{{"package", package},
              {"offset", record.markerOffset},
              {"recordPosition", record.recordPosition},
              {"dataSize", record.dataSize},
              {"storedName", record.storedName}};
}

Json NameOrNull(const std::optional<std::string>& name) { return name ? Json(*name) : Json(); }

std::string Dump(const Json& json) {
  // Paths given on the command line need not be UTF-8; do not fail on them.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Printf(const char* format, auto... values) {
  const int length = std::snprintf(nullptr, 0, format, values...);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, values...);
  text.pop_back();
  return text;
}

std::string Bytes(std::uint64_t size) {
  return std::to_string(size) + (size == 1 ? " byte" : " bytes");
}

constexpr char kListRow[] = "%12s %11s  %-13s  %s";

}  // namespace

void Report::Line(const std::string& line) {
  if (!output_.Out(channel_, line + "\n")) {
    throw StdoutFailed{};
  }
}

void Report::ListHeader() {
  if (options_.format == Format::text) {
    Line(Printf(kListRow, "Offset", "Size", "Type", "Name"));
  }
}

void Report::Listed(const EmbeddedRecord& record, const std::optional<std::string>& outputName,
                    std::string_view type, bool selected) {
  if (options_.format == Format::json) {
    Json json = RecordJson(package_, record);
    json["outputName"] = NameOrNull(outputName);
    json["type"] = type;
    json["selected"] = selected;
    Line(Dump(json));
  } else if (selected) {
    const std::string name = outputName
                                 ? Printable(*outputName)
                                 : "(no valid file name: \"" + Printable(record.storedName) + "\")";
    Line(Printf(kListRow, std::to_string(record.markerOffset).c_str(),
                std::to_string(record.dataSize).c_str(), std::string(type).c_str(), name.c_str()));
  }
}

void Report::ListTotals(std::int64_t records, std::uint64_t bytes) {
  if (options_.format == Format::json) {
    Line(Dump(Json{{"package", package_}, {"records", records}, {"dataSize", bytes}}));
  } else {
    Line(Printf(kListRow, "", std::to_string(bytes).c_str(), "",
                (std::to_string(records) + (records == 1 ? " record" : " records")).c_str()));
  }
}

void Report::Written(const EmbeddedRecord& record, const std::string& writtenAs,
                     const std::string& path, std::string_view type, const std::string& sha256) {
  if (options_.format == Format::json) {
    Json json = RecordJson(package_, record);
    json["outputName"] = writtenAs;
    json["type"] = type;
    json["written"] = true;
    json["sha256"] = sha256;
    Line(Dump(json));
  } else if (options_.verbose) {
    Line("written: " + Printable(path) + " (" + Bytes(record.dataSize) + ")");
  }
}

void Report::SkippedAsExisting(const EmbeddedRecord& record, const std::string& outputName) {
  if (options_.format == Format::json) {
    Json json = RecordJson(package_, record);
    json["outputName"] = outputName;
    json["written"] = false;
    json["exists"] = true;
    Line(Dump(json));
  }
}

void Report::Deselected(const EmbeddedRecord& record,
                        const std::optional<std::string>& outputName) {
  if (options_.format == Format::json) {
    Json json = RecordJson(package_, record);
    json["outputName"] = NameOrNull(outputName);
    json["selected"] = false;
    json["written"] = false;
    Line(Dump(json));
  }
}

void Report::Extracted(std::int64_t files) {
  if (options_.format == Format::json) {
    Line(Dump(Json{{"package", package_}, {"files", files}}));
  } else if (!options_.quiet && options_.mode == Mode::extract) {
    Line(Printf("Done. %" PRId64 " files.", files));
  }
}

void Report::Converted(const std::string& source, const std::string& svgName,
                       const std::string& path, std::uint64_t size) {
  if (options_.format == Format::json) {
    Line(Dump(Json{{"package", package_},
                   {"source", source},
                   {"outputName", svgName},
                   {"path", path},
                   {"type", "svg"},
                   {"size", size},
                   {"converted", true},
                   {"written", true}}));
  } else if (options_.verbose) {
    Line("written: " + Printable(path) + " (" + Bytes(size) + ")");
  }
}

void Report::ConversionKept(const std::string& source, const std::string& svgName) {
  if (options_.format == Format::json) {
    Line(Dump(Json{{"package", package_},
                   {"source", source},
                   {"outputName", svgName},
                   {"converted", false},
                   {"written", false},
                   {"exists", true}}));
  }
}

void Report::NotConverted(const std::string& source, const std::string& svgName,
                          const std::string& reason) {
  Warning(source + ": not converted: " + reason);
  if (options_.format == Format::json) {
    Line(Dump(Json{{"package", package_},
                   {"source", source},
                   {"outputName", svgName},
                   {"converted", false},
                   {"reason", reason}}));
  }
}

void Report::Drawings(std::int64_t converted, std::int64_t drawings) {
  if (options_.format == Format::json) {
    Line(Dump(Json{{"package", package_}, {"drawings", drawings}, {"converted", converted}}));
  } else if (!options_.quiet && drawings > 0) {
    output_.Err(channel_, Printf("Converted %" PRId64 " of %" PRId64 " drawing%s to SVG.\n",
                                 converted, drawings, drawings == 1 ? "" : "s"));
  }
}

void Report::GalleryWritten(const std::string& pageName, const std::string& path) {
  if (options_.format == Format::json) {
    Line(Dump(Json{{"package", package_},
                   {"outputName", pageName},
                   {"path", path},
                   {"gallery", true},
                   {"written", true}}));
  } else if (options_.verbose) {
    Line("written: " + Printable(path) + " (gallery)");
  }
}

void Report::Warning(const std::string& text) {
  output_.Err(channel_, "korvalin-cli: " + Printable(package_) + ": " + Printable(text) + "\n");
}

void Report::Data(std::span<const unsigned char> bytes) {
  if (!output_.Out(channel_,
                   std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
    throw StdoutFailed{};
  }
}

void Report::Failed(const std::string& message, const std::string& reason,
                    const std::string& detail) {
  output_.Err(channel_, "korvalin-cli: " + Printable(package_) + ": " + Printable(message) +
                            (reason.empty() ? "" : ": " + Printable(reason)) + Printable(detail) +
                            "\n");
  if (options_.format == Format::json) {
    Json json{{"package", package_}, {"error", message}};
    if (!reason.empty()) json["reason"] = reason;
    try {
      Line(Dump(json));
    } catch (const StdoutFailed&) {
      // Reported once at the end.
    }
  }
}

}  // namespace korvalin::cli
