// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <utility>

namespace korvalin {

// A buffer of whole pages straight from the system, given back when it
// goes. Its pages are made present when it is allocated, all in one call
// where the system offers one, rather than one page fault at a time on first
// use: a fault can cost as much as copying dozens of pages where the machine is
// virtual. Its bytes start out unspecified.
class PageMemory {
 public:
  PageMemory() = default;
  // Throws std::bad_alloc when the system has no memory to give.
  explicit PageMemory(std::size_t size);
  PageMemory(PageMemory&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  PageMemory& operator=(PageMemory&& other) noexcept {
    PageMemory gone(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;
  ~PageMemory();

  unsigned char* Data() const { return data_; }
  std::size_t Size() const { return size_; }
  std::span<unsigned char> Bytes() const { return {data_, size_}; }

  // Hands the pages over to the caller, who must give them back through
  // Adopt with the same size.
  unsigned char* Release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
  }
  static PageMemory Adopt(unsigned char* data, std::size_t size) {
    PageMemory memory;
    memory.data_ = data;
    memory.size_ = size;
    return memory;
  }

 private:
  unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace korvalin
