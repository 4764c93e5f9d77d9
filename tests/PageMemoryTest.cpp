// SPDX-License-Identifier: MIT
// Read buffers under AddressSanitizer: a read past the end of one is caught,
// whichever compiler built the program, so that the fuzzer sees overruns of
// the blocks a package is read into.
#include <gtest/gtest.h>

#include <cstddef>

#include "PageMemory.h"

namespace korvalin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)  // clang says so only this way
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

class PageMemoryTest : public ::testing::TestWithParam<std::size_t> {};

// Sizes short of a page, a whole page and just past one: a buffer of pages
// from the system has room past its end that no sanitizer watches.
TEST_P(PageMemoryTest, ReadPastTheEndIsCaughtUnderAddressSanitizer) {
  if (!kAddressSanitizer) {
    GTEST_SKIP() << "built without AddressSanitizer";
  }
  const PageMemory memory(GetParam());
  ASSERT_EQ(memory.Size(), GetParam());
  const auto* const end = static_cast<volatile const unsigned char*>(memory.Data() + memory.Size());
  EXPECT_DEATH(static_cast<void>(*end), "heap-buffer-overflow");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageMemoryTest, ::testing::Values(100, 4096, 4097));

}  // namespace
}  // namespace korvalin
