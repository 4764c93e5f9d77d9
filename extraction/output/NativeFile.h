// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace korvalin {

// Which file a handle refers to, whatever name it was reached by.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What the system says of an open file.
struct FileFacts {
  bool regular = false;  // a plain file on a disk: no folder, device or pipe
  std::uint64_t size = 0;
  FileIdentity identity;
};

// Owns one open file of the operating system (a descriptor, or a handle on
// Windows) and closes it when it goes.
class NativeFile {
 public:
  // A descriptor or a HANDLE, held as a number so that this header needs no
  // system header; -1 is "no file" on both systems.
  using Handle = std::intptr_t;
  static constexpr Handle kNone = -1;

  NativeFile() = default;
  // Takes `handle`; a negative value means no file.
  explicit NativeFile(Handle handle) : handle_(handle < 0 ? kNone : handle) {}
  NativeFile(NativeFile&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  NativeFile& operator=(NativeFile&& other) noexcept {
    if (this != &other) {
      static_cast<void>(Close());
      handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
  }
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;
  ~NativeFile() { static_cast<void>(Close()); }

  Handle Get() const { return handle_; }
  bool IsOpen() const { return handle_ != kNone; }

  // The facts of the open file; nothing when there is no file or the system
  // cannot tell.
  std::optional<FileFacts> Facts() const;

  // Closes the file; returns false when the system reports an error.
  bool Close();

 private:
  Handle handle_ = kNone;
};

}  // namespace korvalin
