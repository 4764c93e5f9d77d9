/*
 * Writes each record and each package's outcome to out_, either as JSON Lines or as text. As JSON,
 * every call prints one object on one line; nlohmann's ordered_json keeps the keys in the order
 * they are added. Listed and Extracted build their objects from the same record fields, and
 * Finished and Failed close a package's lines and flush them. In text mode Extracted and Failed
 * print nothing, and the stored and output names are passed through Printable before printing.
 */
#include "Report.h"

#include <nlohmann/json.hpp>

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

// A missing name becomes JSON null rather than an empty string.
Json NameOrNull(const std::optional<std::string>& name) { return name ? Json(*name) : Json(); }

void PrintLine(std::FILE* out, const Json& json) {
  // Paths given on the command line need not be UTF-8; do not fail on them.
  const std::string line = json.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fprintf(out, "%s\n", line.c_str());
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string printable = text;
  for (char& c : printable) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 and DEL become '?'. Bytes from 0x80 up are left alone, so multibyte
    // UTF-8 characters in names survive.
    if (byte < 0x20 || byte == 0x7F) {
      c = '?';
    }
  }
  return printable;
}

void Report::Listed(const std::string& package, const EmbeddedRecord& record,
                    const std::optional<std::string>& outputName) {
  if (format_ == Format::json) {
    Json json = RecordJson(package, record);
    json["outputName"] = NameOrNull(outputName);
    PrintLine(out_, json);
    return;
  }
  // The offset is right-aligned in 12 columns and the data size in 10, so the names line up.
  std::fprintf(out_, "%12llu %10lu  %s  ->  %s\n",
               static_cast<unsigned long long>(record.markerOffset),
               static_cast<unsigned long>(record.dataSize), Printable(record.storedName).c_str(),
               outputName ? Printable(*outputName).c_str() : "(no valid file name)");
}

void Report::Extracted(const std::string& package, const EmbeddedRecord& record,
                       const std::optional<std::string>& writtenAs) {
  if (format_ != Format::json) {
    return;
  }
  Json json = RecordJson(package, record);
  json["outputName"] = NameOrNull(writtenAs);
  json["written"] = writtenAs.has_value();
  PrintLine(out_, json);
}

void Report::Finished(const std::string& package, Mode mode, std::int64_t count) {
  if (format_ == Format::json) {
    // The count's key is "records" for a listing and "files" otherwise, as in
    // {"package":"a.cil","files":3}.
    PrintLine(out_, Json{{"package", package}, {mode == Mode::list ? "records" : "files", count}});
  } else if (mode == Mode::list) {
    std::fprintf(out_, "%lld records.\n", static_cast<long long>(count));
  } else if (!quiet_) {
    std::fprintf(out_, "Done. %lld files.\n", static_cast<long long>(count));
  }
  std::fflush(out_);
}

void Report::Failed(const std::string& package, const std::string& message) {
  if (format_ == Format::json) {
    PrintLine(out_, Json{{"package", package}, {"error", message}});
    std::fflush(out_);
  }
}

}  // namespace korvalin::cli
