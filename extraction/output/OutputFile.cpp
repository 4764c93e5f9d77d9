// SPDX-License-Identifier: MIT
#include "OutputFile.h"

#include "ExtractError.h"
#include "TradePlaces.h"
#include "WrittenNames.h"

namespace korvalin {

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::move(other.file_)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      writtenNames_(std::move(other.writtenNames_)),
      unnamed_(other.unnamed_),
      finished_(std::exchange(other.finished_, true)) {}

OutputFile::~OutputFile() {
  if (!finished_ && HasTemporary()) {
    static_cast<void>(file_.Close());
    RemoveTemporary();
  }
}

void OutputFile::RemoveTemporary() {
  // An unnamed file goes with its last descriptor; a file that may hold the
  // name it was to get is someone else's.
  if (!unnamed_) {
    Remove(temporary_, std::nullopt);
  }
}

bool OutputFile::NameTemporary() {
  constexpr int kNamingAttempts = 100;
  const std::string base = temporary_.name.string();
  for (int attempt = 1; attempt <= kNamingAttempts; ++attempt) {
    switch (GiveName(file_, temporary_)) {
      case Naming::named:
        unnamed_ = false;
        return true;
      case Naming::taken:
        temporary_.name = base + "." + std::to_string(attempt);
        break;
      case Naming::failed:
        return false;
    }
  }
  return false;
}

void OutputFile::CloseAndPutInPlace() {
  finished_ = true;
  std::optional<FileIdentity> written;
  if (writtenNames_) {
    if (const std::optional<FileFacts> facts = file_.Facts()) {
      written = facts->identity;
    }
  }
  if (unnamed_ && !NameTemporary()) {
    static_cast<void>(file_.Close());
    throw ExtractError::CannotCreateFile(name_);
  }
  const bool closed = file_.Close();
  if (!HasTemporary()) {
    if (!closed) {
      throw ExtractError::StreamWriteError();
    }
    // A name that was free: the run's own for its later records.
    if (written) {
      writtenNames_->Remember(name_, *written);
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
  // Files are put in place in record order, so the run's file last given
  // this name, if any, is there now, unless someone has put another in its
  // place.
  if (writtenNames_ && written && !writtenNames_->RenameOnly()) {
    if (const std::optional<FileIdentity> own = writtenNames_->Find(name_)) {
      if (TradePlaces(path_.folder->handle, temporary_.name, path_.name, *own)) {
        writtenNames_->Remember(name_, *written);
        return true;
      }
      writtenNames_->SetRenameOnly();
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
    RemoveTemporary();
  } else if (facts) {
    // Only if the name still holds this run's file.
    Remove(path_, facts->identity);
  }
}

}  // namespace korvalin
