#pragma once

#include <utility>

namespace korvalin {

// Owns one open file of the operating system (a descriptor, or a handle on
// Windows) and closes it when it goes.
class NativeFile {
 public:
#ifdef _WIN32
  using Handle = void*;  // HANDLE
  static constexpr Handle kNone = nullptr;
#else
  using Handle = int;
  static constexpr Handle kNone = -1;
#endif

  NativeFile() = default;
  // Takes `handle`; the system's "invalid" value means no file.
  explicit NativeFile(Handle handle);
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

  // Closes the file; returns false when the system reports an error.
  bool Close();

 private:
  Handle handle_ = kNone;
};

}  // namespace korvalin
