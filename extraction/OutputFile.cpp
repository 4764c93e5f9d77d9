// SPDX-License-Identifier: MIT
#include "OutputFile.h"

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

#include "ExtractError.h"
#include "RunInterrupted.h"
#include "Utf8Path.h"

namespace korvalin {
namespace {

constexpr std::size_t kCopyBufferSize = std::size_t{256} << 10;
constexpr int kTemporaryAttempts = 100;

// "name.ext" -> "name (n).ext"; a leading dot does not start an extension.
std::string NumberedName(const std::string& name, unsigned number) {
  const auto dot = name.find_last_of('.');
  const auto stemEnd = (dot == std::string::npos || dot == 0) ? name.size() : dot;
  return name.substr(0, stemEnd) + " (" + std::to_string(number) + ")" + name.substr(stemEnd);
}

}  // namespace

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::move(other.file_)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      ownFiles_(std::move(other.ownFiles_)),
      finished_(std::exchange(other.finished_, true)) {}

OutputFile::~OutputFile() {
  if (!finished_ && HasTemporary()) {
    static_cast<void>(file_.Close());
    Remove(temporary_, std::nullopt);
  }
}

void OutputFile::CopyThroughBuffer(const PackageFile& source, std::uint64_t offset,
                                   std::uint64_t length, const std::atomic<bool>* stop) {
  std::vector<unsigned char> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBufferSize)));
  while (length > 0) {
    if (stop != nullptr && stop->load()) {
      throw RunInterrupted();
    }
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

void OutputFile::Finish() {
  finished_ = true;
  std::optional<FileIdentity> written;
  if (ownFiles_) {
    if (const std::optional<FileFacts> facts = file_.Facts()) {
      written = facts->identity;
    }
  }
  const bool closed = file_.Close();
  if (!HasTemporary()) {
    if (!closed) {
      throw ExtractError::StreamWriteError();
    }
    // A name that was free: the run's own for its later records.
    if (written) {
      ownFiles_->Remember(name_, *written);
    }
    return;
  }
  if (!closed) {
    Remove(temporary_, std::nullopt);
    throw ExtractError::StreamWriteError();
  }
  if (!PutInPlace(written)) {
    Remove(temporary_, std::nullopt);
    throw ExtractError::CannotCreateFile(name_);
  }
}

bool OutputFile::PutInPlace(const std::optional<FileIdentity>& written) const {
  // Records are finished in order, so the run's file last given this name,
  // if any, is there now, unless someone has put another in its place.
  if (ownFiles_ && written && !ownFiles_->RenameOnly()) {
    if (const std::optional<FileIdentity> own = ownFiles_->Find(name_)) {
      if (TradePlaces(temporary_, path_, *own)) {
        ownFiles_->Remember(name_, *written);
        return true;
      }
      ownFiles_->SetRenameOnly();
    }
  }
  // A name that held the user's file stays out of the run's own: it is
  // renamed over every time, so that it never holds a file whose data may
  // not have reached the disk yet.
  return RenameOver(temporary_, path_);
}

void OutputFile::Discard() {
  finished_ = true;
  const std::optional<FileFacts> facts = file_.Facts();
  static_cast<void>(file_.Close());
  if (HasTemporary()) {
    Remove(temporary_, std::nullopt);
  } else if (facts) {
    // Only if the name still holds this run's file.
    Remove(path_, facts->identity);
  }
}

OutputFolder::OutputFolder(std::filesystem::path folder, const PackageFile& package,
                           std::shared_ptr<const FileSet> keptFiles)
    : folderPath_(std::move(folder)),
      kept_(package.Identity(), std::move(keptFiles)),
      nextTemporary_(std::random_device()()),
      ownFiles_(OutputFile::CanTradePlaces() ? std::make_shared<OwnFiles>() : nullptr) {}

FolderEntry OutputFolder::EntryFor(const std::string& name) {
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
  if (NativeFile file = OpenNew(path, name); file.IsOpen()) {
    return OutputFile(std::move(file), name, std::move(path), {}, nullptr);
  }
  return std::nullopt;
}

OutputFile OutputFolder::CreateReplacement(const std::string& name) {
  FolderEntry path = EntryFor(name);
  CheckReplaceable(path, name, kept_);
  auto [file, temporary] = OpenTemporary(name);
  return OutputFile(std::move(file), name, std::move(path), std::move(temporary), ownFiles_);
}

std::pair<NativeFile, FolderEntry> OutputFolder::OpenTemporary(const std::string& name) {
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    FolderEntry path{folder_, ".korvalin-" + std::to_string(nextTemporary_++) + ".tmp"};
    if (NativeFile file = OpenNew(path, name); file.IsOpen()) {
      return {std::move(file), std::move(path)};
    }
  }
  throw ExtractError::CannotCreateFile(name);
}

std::optional<OutputFile> OutputFolder::Create(const std::string& name, OnConflict onConflict,
                                               bool afterUnfinished) {
  switch (onConflict) {
    case OnConflict::overwrite: {
      // A file that did not exist cannot be the package: only an existing
      // name needs the closer look and the detour.
      if (auto file = afterUnfinished ? std::nullopt : CreateNew(name)) {
        file->ownFiles_ = ownFiles_;
        return file;
      }
      return CreateReplacement(name);
    }
    case OnConflict::skip:
      return CreateNew(name);
    case OnConflict::rename: {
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
