// SPDX-License-Identifier: MIT
#include <sys/mman.h>

#include <new>

#include "PageMemory.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, and pages fault in as used
#endif

namespace korvalin {

// Under AddressSanitizer, buffers come from the heap, where it catches a
// read or write past their end; pages from the system it does not watch.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFromHeap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang says so only this way
constexpr bool kFromHeap = true;
#else
constexpr bool kFromHeap = false;
#endif
#else
constexpr bool kFromHeap = false;
#endif

PageMemory::PageMemory(std::size_t size) {
  if (size == 0) {
    return;
  }
  if constexpr (kFromHeap) {
    data_ = new unsigned char[size];
    size_ = size;
    return;
  }
  void* const pages =
      ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) {
    throw std::bad_alloc();
  }
  static_cast<void>(::madvise(pages, size, MADV_POPULATE_WRITE));
  data_ = static_cast<unsigned char*>(pages);
  size_ = size;
}

PageMemory::~PageMemory() {
  if (data_ == nullptr) {
    return;
  }
  if constexpr (kFromHeap) {
    delete[] data_;
  } else {
    ::munmap(data_, size_);
  }
}

}  // namespace korvalin
