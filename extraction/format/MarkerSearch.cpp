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

// Looks at `kVectors` vectors' worth of starts from `block`: a start
// survives when its bytes 0, 2, 4 and 5 match (bytes 1 and 3 are zero, like
// 5, so they add little to the filter). Only when one survived are the starts
// compared with the whole marker, one by one. Inlined into each copy of the
// search so that each compiles it for its own processor (and no vector is
// passed by value, whose passing would differ between the copies).
template <std::size_t kVectors>
[[gnu::always_inline]] inline std::optional<std::size_t> SearchGroup(const unsigned char* block) {
  const Vector s = Vector{} + kMarker[0];
  const Vector p = Vector{} + kMarker[2];
  const Vector l = Vector{} + kMarker[4];
  const Vector zero = Vector{} + kMarker[5];
  Vector survivors{};
  for (std::size_t v = 0; v < kVectors; ++v) {
    const unsigned char* const at = block + v * kVectorSize;
    Vector at0;
    Vector at2;
    Vector at4;
    Vector at5;
    std::memcpy(&at0, at, sizeof(Vector));
    std::memcpy(&at2, at + 2, sizeof(Vector));
    std::memcpy(&at4, at + 4, sizeof(Vector));
    std::memcpy(&at5, at + 5, sizeof(Vector));
    survivors |= (at0 == s) & (at2 == p) & (at4 == l) & (at5 == zero);
  }
  if (AnySet(survivors)) {
    for (std::size_t i = 0; i < kVectors * kVectorSize; ++i) {
      if (IsMarkerAt(block + i)) {
        return i;
      }
    }
  }
  return std::nullopt;
}

// The search itself, inlined into each copy.
[[gnu::always_inline]] inline std::optional<std::size_t> SearchMarker(
    std::span<const unsigned char> bytes) {
  if (bytes.size() < kMarker.size()) {
    return std::nullopt;
  }
  const unsigned char* const data = bytes.data();
  const std::size_t starts = bytes.size() - kMarker.size() + 1;  // every start with room
  // Eight vectors at a time, one test for all of them, where there is room.
  constexpr std::size_t kGroup = 8 * kVectorSize;
  std::size_t at = 0;
  for (; at + kGroup <= starts; at += kGroup) {
    if (const auto found = SearchGroup<kGroup / kVectorSize>(data + at)) {
      return at + *found;
    }
  }
  for (; at + kVectorSize <= starts; at += kVectorSize) {
    if (const auto found = SearchGroup<1>(data + at)) {
      return at + *found;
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
