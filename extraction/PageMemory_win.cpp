// SPDX-License-Identifier: MIT
#include <windows.h>

#include <new>

#include "PageMemory.h"

namespace korvalin {

PageMemory::PageMemory(std::size_t size) {
  if (size == 0) {
    return;
  }
  // Reserve and commit in one call, so the pages are usable at once.
  void* const pages = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (pages == nullptr) {
    throw std::bad_alloc();
  }
  data_ = static_cast<unsigned char*>(pages);
  size_ = size;
}

PageMemory::~PageMemory() {
  // MEM_RELEASE needs size zero and the base address VirtualAlloc returned.
  if (data_ != nullptr) {
    ::VirtualFree(data_, 0, MEM_RELEASE);
  }
}

}  // namespace korvalin
