// SPDX-License-Identifier: MIT
#include "PackageExtras.h"

#include "DrawingToSvg.h"
#include "Metafile.h"
#include "RunInterrupted.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

// The engine's message with the system's reason, as one line (Windows ends
// its reasons with ".\r\n").
std::string WhyNot(const ExtractError& error) {
  std::string text = error.what();
  if (error.Reason()) {
    text += ": " + error.Reason().message();
    // Only a message that carries a system reason is trimmed: a reason of "Access is denied.\r\n"
    // ends the line as "...: Access is denied", while the engine's own text is left as it is.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' ||
                             text.back() == ' ')) {
      text.pop_back();
    }
  }
  return text;
}

}  // namespace

PackageExtras::PackageExtras(std::filesystem::path folder, std::optional<std::string> galleryPage,
                             const CliOptions& options, Report& report)
    : folder_(std::move(folder)),
      galleryPage_(std::move(galleryPage)),
      options_(options),
      report_(report) {}

void PackageExtras::Opened(const PackageFile& package, std::shared_ptr<OutputBudget> budget) {
  // Kept as a pointer that is valid only while the package stays open; before Opened it stays
  // null, and ConvertDrawing then converts nothing.
  package_ = &package;
  output_.emplace(folder_, package, options_, std::move(budget));
}

std::string PackageExtras::Shown(const std::string& name) const {
  // A name under the current folder is shown bare; with folder "out", "a.svg" is shown as
  // "out/a.svg".
  return folder_.empty() || folder_ == "." ? name : Utf8FromPath(folder_ / PathFromUtf8(name));
}

void PackageExtras::Written(const EmbeddedRecord& record, const std::string& name,
                            std::string_view type) {
  if (output_) {
    output_->RecordWritten(name);
  }
  std::optional<std::string> svgName;
  // svgName stays empty for a drawing that was not converted, so its gallery item gets no SVG.
  if (options_.convertToSvg && IsDrawing(type)) {
    svgName = ConvertDrawing(record, name);
  }
  if (galleryPage_) {
    items_.push_back({name, record.storedName, record.dataSize, std::string(type), svgName});
  }
}

void PackageExtras::Kept(const EmbeddedRecord& record, const std::string& name,
                         std::string_view type) {
  if (galleryPage_) {
    items_.push_back({name, record.storedName, record.dataSize, std::string(type), std::nullopt});
  }
}

std::optional<std::string> PackageExtras::ConvertDrawing(const EmbeddedRecord& record,
                                                         const std::string& name) {
  // Worked out before the checks because the reports in the catch blocks name it.
  const std::string svgName = SvgNameFor(name);
  // Once the output limit is hit, the remaining drawings are skipped; Finish throws the stored
  // error.
  if (limitReached_ || !output_ || package_ == nullptr) {
    return std::nullopt;
  }
  // drawings_ counts attempts and converted_ counts SVGs written, so the report reads converted
  // out of drawings.
  ++drawings_;
  try {
    const std::string svg = DrawingToSvg(*package_, record, options_.stop);
    // A stop asked for while converting leaves the old SVG, if any, as it
    // was; the run then ends as stopped.
    if (options_.stop != nullptr && options_.stop->load()) {
      throw RunInterrupted();
    }
    // Write gives nothing back when a file of that name is already there; otherwise it returns the
    // name it wrote.
    const std::optional<std::string> written = output_->Write(svgName, svg);
    if (!written) {
      --drawings_;  // its SVG is there already, and stays
      report_.ConversionKept(name, svgName);
      return svgName;
    }
    ++converted_;
    report_.Converted(name, *written, Shown(*written), svg);
    return written;
  } catch (const MetafileStopped&) {
    // The converter's own stop becomes the run's, so the package ends as stopped rather than
    // failing.
    throw RunInterrupted();
  } catch (const MetafileError& error) {
    report_.NotConverted(name, svgName, error.what());
  } catch (const ExtractError& error) {
    if (error.GetKind() == ExtractError::Kind::outputLimitExceeded) {
      limitReached_ = error;
    } else {
      report_.NotConverted(name, svgName, WhyNot(error));
    }
  } catch (const std::bad_alloc&) {
    report_.NotConverted(name, svgName, "out of memory");
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> PackageExtras::Finish() {
  if (limitReached_) {
    // Thrown before the drawing count and the gallery, so a package over the limit reports
    // neither.
    throw *limitReached_;
  }
  if (options_.convertToSvg) {
    report_.Drawings(converted_, drawings_);
  }
  if (!galleryPage_ || items_.empty() || !output_) {
    return std::nullopt;
  }
  try {
    const std::string page = GalleryPage(report_.Package(), items_);
    if (const auto written = output_->Write(*galleryPage_, page)) {
      report_.GalleryWritten(*written, Shown(*written), page);
      // Joined from folder_ and the name that Write returned, not from galleryPage_.
      return folder_ / PathFromUtf8(*written);
    }
  } catch (const ExtractError& error) {
    if (error.GetKind() == ExtractError::Kind::outputLimitExceeded) {
      // Only the output limit fails the package; any other failure to write the page is a warning.
      throw;
    }
    report_.Warning("no gallery: " + WhyNot(error));
  }
  return std::nullopt;
}

}  // namespace korvalin::cli
