// SPDX-License-Identifier: MIT
#include "BlockPool.h"

namespace korvalin {

std::shared_ptr<BlockPool> BlockPool::Create(std::size_t blockSize) {
  return std::shared_ptr<BlockPool>(new BlockPool(blockSize));
}

std::shared_ptr<unsigned char[]> BlockPool::Take() {
  PageMemory block;
  {
    const std::lock_guard lock(mutex_);
    if (!spares_.empty()) {
      block = std::move(spares_.back());
      spares_.pop_back();
    }
  }
  if (block.Data() == nullptr) {
    block = PageMemory(blockSize_);
  }
  // The pool lives on for as long as any of its blocks does.
  return {block.Release(),
          [pool = shared_from_this()](unsigned char* spare) { pool->GiveBack(spare); }};
}

void BlockPool::GiveBack(unsigned char* block) noexcept {
  PageMemory owned = PageMemory::Adopt(block, blockSize_);
  try {
    const std::lock_guard lock(mutex_);
    spares_.push_back(std::move(owned));
  } catch (...) {
    // No room to keep it: it goes back to the system instead.
  }
}

}  // namespace korvalin
