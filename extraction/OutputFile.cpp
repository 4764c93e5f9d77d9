#include "OutputFile.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "ExtractError.h"
#include "Utf8Path.h"

namespace korvalin {
namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{256} << 10;

std::filesystem::path PathIn(const std::filesystem::path& folder, const std::string& name) {
  return folder / PathFromUtf8(name);
}

// "name.ext" -> "name (n).ext"; a leading dot does not start an extension.
std::string NumberedName(const std::string& name, unsigned number) {
  const auto dot = name.find_last_of('.');
  const auto stemEnd = (dot == std::string::npos || dot == 0) ? name.size() : dot;
  return name.substr(0, stemEnd) + " (" + std::to_string(number) + ")" + name.substr(stemEnd);
}

}  // namespace

std::optional<OutputFile> OutputFile::Create(const std::filesystem::path& folder,
                                             const std::string& name, OnConflict onConflict,
                                             const PackageFile& package) {
  const std::filesystem::path path = PathIn(folder, name);
  switch (onConflict) {
    case OnConflict::overwrite:
      // A file that did not exist cannot be the package: only an existing
      // one needs the closer look.
      if (NativeFile file = OpenNew(path, name); file.IsOpen()) {
        return OutputFile(std::move(file), name);
      }
      return OutputFile(OpenReplacing(path, name, package), name);
    case OnConflict::skip:
      if (NativeFile file = OpenNew(path, name); file.IsOpen()) {
        return OutputFile(std::move(file), name);
      }
      return std::nullopt;
    case OnConflict::rename:
      for (unsigned number = 0; number < std::numeric_limits<unsigned>::max(); ++number) {
        const std::string candidate = number == 0 ? name : NumberedName(name, number);
        if (NativeFile file = OpenNew(PathIn(folder, candidate), candidate); file.IsOpen()) {
          return OutputFile(std::move(file), candidate);
        }
      }
      break;
  }
  throw ExtractError::CannotCreateFile(name);
}

void OutputFile::CopyThroughBuffer(const PackageFile& source, std::uint64_t offset,
                                   std::uint64_t length) {
  std::vector<unsigned char> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBufferSize)));
  while (length > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
    const std::size_t got = source.ReadAt(offset, std::span(buffer.data(), want));
    if (got == 0) {
      throw ExtractError::StreamReadError();
    }
    Write(std::span(buffer.data(), got));
    offset += got;
    length -= got;
  }
}

void OutputFile::Close() {
  if (!file_.Close()) {
    throw ExtractError::StreamWriteError();
  }
}

}  // namespace korvalin
