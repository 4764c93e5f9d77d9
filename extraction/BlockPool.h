// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "PageMemory.h"

namespace korvalin {

// Blocks of one size for reading a package into, shared with whoever writes
// from them. A block comes back here when its last holder lets go, on
// whichever thread that is, and is handed out again, so that a run asks the
// system for pages only as often as it needs one more block at once.
class BlockPool : public std::enable_shared_from_this<BlockPool> {
 public:
  static std::shared_ptr<BlockPool> Create(std::size_t blockSize);

  // A block nobody else holds.
  std::shared_ptr<unsigned char[]> Take();

 private:
  explicit BlockPool(std::size_t blockSize) : blockSize_(blockSize) {}
  void GiveBack(unsigned char* block) noexcept;

  const std::size_t blockSize_;
  std::mutex mutex_;
  std::vector<PageMemory> spares_;
};

}  // namespace korvalin
