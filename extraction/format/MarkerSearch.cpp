// SPDX-License-Identifier: MIT
#include "MarkerSearch.h"

#include <algorithm>
#include <cstring>

#include "RecordLayout.h"

namespace korvalin {

namespace {

// 32 bytes at a time, with the compiler's portable vector types; on x86-64
// Linux a second copy of the search uses AVX2 where the processor has it
// (not under ThreadSanitizer, whose runtime is not ready yet when the copy is
// chosen at load time).
using Vector = unsigned char __attribute__((vector_size(32)));
constexpr std::size_t kVectorSize = sizeof(Vector);

template <typename AnyVector>
bool AnySet(const AnyVector& vector) {
  static_assert(sizeof vector == 32);
  std::uint64_t quarters[4];
  std::memcpy(quarters, &vector, sizeof quarters);
  return (quarters[0] | quarters[1] | quarters[2] | quarters[3]) != 0;
}

bool IsMarkerAt(const unsigned char* at) {
  return std::memcmp(at, kMarker.data(), kMarker.size()) == 0;
}

// The search itself, inlined into each copy so that each compiles it for
// its own processor.
[[gnu::always_inline]] inline std::optional<std::size_t> SearchMarker(
    std::span<const unsigned char> bytes) {
  if (bytes.size() < kMarker.size()) {
    return std::nullopt;
  }
  const unsigned char* const data = bytes.data();
  const std::size_t starts = bytes.size() - kMarker.size() + 1;  // every start with room
  std::size_t at = 0;
  // 32 starts at once: a start survives when its bytes 0, 2, 4 and 5
  // match, then the whole marker is compared. Bytes 1 and 3 are zero, like 5,
  // so they add little to the filter.
  // (No helper functions taking these vectors by value: how they are passed
  // would depend on which of the two copies is running.)
  const Vector s = Vector{} + kMarker[0];
  const Vector p = Vector{} + kMarker[2];
  const Vector l = Vector{} + kMarker[4];
  const Vector zero = Vector{} + kMarker[5];
  // Two vectors' worth of starts at once where there is room: one test for
  // both halves.
  for (; at + 2 * kVectorSize <= starts; at += 2 * kVectorSize) {
    const unsigned char* const block = data + at;
    Vector a0;
    Vector a2;
    Vector a4;
    Vector a5;
    Vector b0;
    Vector b2;
    Vector b4;
    Vector b5;
    std::memcpy(&a0, block, sizeof(Vector));
    std::memcpy(&a2, block + 2, sizeof(Vector));
    std::memcpy(&a4, block + 4, sizeof(Vector));
    std::memcpy(&a5, block + 5, sizeof(Vector));
    std::memcpy(&b0, block + kVectorSize, sizeof(Vector));
    std::memcpy(&b2, block + kVectorSize + 2, sizeof(Vector));
    std::memcpy(&b4, block + kVectorSize + 4, sizeof(Vector));
    std::memcpy(&b5, block + kVectorSize + 5, sizeof(Vector));
    const auto candidates = ((a0 == s) & (a2 == p) & (a4 == l) & (a5 == zero)) |
                            ((b0 == s) & (b2 == p) & (b4 == l) & (b5 == zero));
    if (AnySet(candidates)) {
      for (std::size_t i = 0; i < 2 * kVectorSize; ++i) {
        if (IsMarkerAt(block + i)) {
          return at + i;
        }
      }
    }
  }
  for (; at + kVectorSize <= starts; at += kVectorSize) {
    const unsigned char* const block = data + at;
    Vector at0;
    Vector at2;
    Vector at4;
    Vector at5;
    std::memcpy(&at0, block, sizeof(Vector));
    std::memcpy(&at2, block + 2, sizeof(Vector));
    std::memcpy(&at4, block + 4, sizeof(Vector));
    std::memcpy(&at5, block + 5, sizeof(Vector));
    const auto candidates = (at0 == s) & (at2 == p) & (at4 == l) & (at5 == zero);
    if (AnySet(candidates)) {
      for (std::size_t i = 0; i < kVectorSize; ++i) {
        if (IsMarkerAt(block + i)) {
          return at + i;
        }
      }
    }
  }
  for (; at < starts; ++at) {
    if (IsMarkerAt(data + at)) {
      return at;
    }
  }
  return std::nullopt;
}

}  // namespace

// (Not under ThreadSanitizer: the choice between the copies is made while
// the program is loaded, before its runtime is ready.)
#if defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("avx2", "default")))
#endif
std::optional<std::size_t>
FindMarker(std::span<const unsigned char> bytes) {
  return SearchMarker(bytes);
}

std::optional<std::size_t> FindMarkerPortable(std::span<const unsigned char> bytes) {
  return SearchMarker(bytes);
}

std::optional<std::uint64_t> FindMarkerFrom(PackageBlocks& blocks, std::uint64_t from,
                                            std::uint64_t until) {
  std::uint64_t at = from;
  while (at < until) {
    if (const auto found = FindMarker(blocks.At(at, kMarker.size()))) {
      return at + *found < until ? std::optional(at + *found) : std::nullopt;
    }
    if (blocks.BlockEndsPackage()) {
      return std::nullopt;
    }
    // The last bytes may begin a marker that the next block completes.
    at = std::max(at, blocks.BlockEnd() - (kMarker.size() - 1));
  }
  return std::nullopt;
}

}  // namespace korvalin
