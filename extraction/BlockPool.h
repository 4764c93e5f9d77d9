// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace korvalin {

// Blocks of one size for reading a package into, shared with whoever writes
// from them. A block comes back here when its last holder lets go, on
// whichever thread that is, and is handed out again: memory fresh from the
// system costs a page fault per page, a block used before does not.
class BlockPool : public std::enable_shared_from_this<BlockPool> {
 public:
  static std::shared_ptr<BlockPool> Create(std::size_t blockSize);

  // A block nobody else holds.
  std::shared_ptr<unsigned char[]> Take();

 private:
  explicit BlockPool(std::size_t blockSize) : blockSize_(blockSize) {}
  void GiveBack(unsigned char* block);

  const std::size_t blockSize_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<unsigned char[]>> spares_;
};

}  // namespace korvalin
