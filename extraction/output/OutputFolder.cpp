// SPDX-License-Identifier: MIT
#include "OutputFolder.h"

#include <limits>
#include <random>

#include "ExtractError.h"
#include "TradePlaces.h"
#include "Utf8Path.h"
#include "WrittenNames.h"

namespace korvalin {
namespace {

constexpr int kTemporaryAttempts = 100;

// "name.ext" -> "name (n).ext"; a leading dot does not start an extension.
std::string NumberedName(const std::string& name, unsigned number) {
  // The last dot splits stem from extension unless it is the first character: "a.tar.gz" with 2
  // gives "a.tar (2).gz", ".profile" gives ".profile (2)" and "a" gives "a (2)".
  const auto dot = name.find_last_of('.');
  const auto stemEnd = (dot == std::string::npos || dot == 0) ? name.size() : dot;
  return name.substr(0, stemEnd) + " (" + std::to_string(number) + ")" + name.substr(stemEnd);
}

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path folder, const PackageFile& package,
                           std::shared_ptr<const FileSet> keptFiles)
    : folderPath_(std::move(folder)),
      kept_(package.Identity(), std::move(keptFiles)),
      nextTemporary_(std::random_device()()),
      writtenNames_(CanTradePlaces() ? std::make_shared<WrittenNames>() : nullptr) {}

FolderEntry OutputFolder::EntryFor(const std::string& name) {
  // The folder is opened once and kept; when opening fails, folder_ stays empty, so the next call
  // tries again.
  if (!folder_) {
    std::error_code reason;
    folder_ = OpenFolder::Open(folderPath_, reason);
    if (!folder_) {
      throw ExtractError::CannotCreateFile(name, reason);
    }
  }
  return {folder_, PathFromUtf8(name)};
}

std::optional<OutputFile> OutputFolder::CreateNew(const std::string& name) {
  FolderEntry path = EntryFor(name);
  // OpenNew gives a closed file only when the name is taken, and its other failures throw, so
  // nullopt here means taken.
  if (NativeFile file = OpenNew(path, name); file.IsOpen()) {
    return OutputFile(std::move(file), name, std::move(path), {}, nullptr);
  }
  return std::nullopt;
}

OutputFile OutputFolder::CreateAside(const std::string& name) {
  FolderEntry path = EntryFor(name);
  // The name is checked before the temporary is opened, so a refused name leaves no temporary file
  // behind.
  CheckReplaceable(path, name, kept_);
  Temporary temporary = OpenTemporary(name);
  return OutputFile(std::move(temporary.file), name, std::move(path), std::move(temporary.path),
                    writtenNames_, temporary.unnamed);
}

OutputFolder::Temporary OutputFolder::OpenTemporary(const std::string& name) {
  // An unnamed file still draws a temporary name from the counter, the one it is given once whole.
  if (NativeFile file = OpenUnnamed(*folder_); file.IsOpen()) {
    return {
        std::move(file), {folder_, ".korvalin-" + std::to_string(nextTemporary_++) + ".tmp"}, true};
  }
  // Each attempt draws the next counter value; after 100 taken names the file cannot be created.
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    FolderEntry path{folder_, ".korvalin-" + std::to_string(nextTemporary_++) + ".tmp"};
    if (NativeFile file = OpenNew(path, name); file.IsOpen()) {
      return {std::move(file), std::move(path), false};
    }
  }
  throw ExtractError::CannotCreateFile(name);
}

std::optional<OutputFile> OutputFolder::Create(const std::string& name, OnConflict onConflict) {
  switch (onConflict) {
    case OnConflict::overwrite: {
      // A file that did not exist cannot be the package: only an existing
      // name needs the closer look and the detour.
      if (auto file = CreateNew(name)) {
        // Only a file from the overwrite path shares writtenNames_; the skip and rename paths
        // return files without it.
        file->writtenNames_ = writtenNames_;
        return file;
      }
      return CreateAside(name);
    }
    case OnConflict::skip:
      return CreateNew(name);
    case OnConflict::rename: {
      // A new name maps to 0, so the bare name comes first. The number persists across calls, so
      // three records "a.txt" try "a.txt", "a (1).txt" and "a (2).txt", one attempt each when
      // free.
      unsigned& number = nextNumber_[name];
      for (; number < std::numeric_limits<unsigned>::max(); ++number) {
        const std::string candidate = number == 0 ? name : NumberedName(name, number);
        if (auto file = CreateNew(candidate)) {
          ++number;
          return file;
        }
      }
      break;
    }
  }
  throw ExtractError::CannotCreateFile(name);
}

}  // namespace korvalin
