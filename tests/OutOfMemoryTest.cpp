// SPDX-License-Identifier: MIT
// Memory that cannot be had for a record's data ends the run with the
// program's own error, naming the record, and leaves whole files only.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <ostream>

#include "ExtractEmbeddedFiles.h"
#include "ExtractError.h"
#include "PackageBuilder.h"
#include "RecordingProgress.h"
#include "TempFolder.h"

namespace {

// While set, every allocation of this many bytes or more fails, as when a
// process's memory runs out: the run's buffers for data are this large, its
// other allocations are small.
std::atomic<std::size_t> refuseFrom{0};

}  // namespace

// The whole family of plain operator new and delete is replaced, so that
// every block is taken and given back the same way, whichever library
// (a sanitizer's among them) provides the others. Out of line, so that the
// compiler matches new with delete rather than malloc() with delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
  const std::size_t limit = refuseFrom.load();
  if (limit != 0 && size >= limit) {
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    return memory;
  }
  throw std::bad_alloc();
}

[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace korvalin {
namespace {

using testing::EntriesIn;
using testing::FilesIn;
using testing::TempFolder;
using Files = std::map<std::string, std::string>;

// Refuses large allocations for as long as it lives.
class LargeAllocationsRefused {
 public:
  explicit LargeAllocationsRefused(std::size_t from) { refuseFrom = from; }
  LargeAllocationsRefused(const LargeAllocationsRefused&) = delete;
  LargeAllocationsRefused& operator=(const LargeAllocationsRefused&) = delete;
  ~LargeAllocationsRefused() { refuseFrom = 0; }
};

struct OutOfMemoryCase {
  const char* description;
  unsigned threads;
  std::size_t before;  // small records first: enough to start the second thread
  bool replacing;      // whether a file of the large record's name is there

  friend void PrintTo(const OutOfMemoryCase& c, std::ostream* os) { *os << c.description; }
};

class OutOfMemoryTest : public ::testing::TestWithParam<OutOfMemoryCase> {};

TEST_P(OutOfMemoryTest, NamesTheRecordAndKeepsWholeFiles) {
  const OutOfMemoryCase& c = GetParam();
  const TempFolder packages;
  const TempFolder out;
  PackageBuilder builder;
  Files expected;
  for (std::size_t i = 0; i < c.before; ++i) {
    builder.Record(AsciiUnits("before" + std::to_string(i)), "whole");
    expected["before" + std::to_string(i)] = "whole";
  }
  // Larger than a block read, smaller than a copy by the kernel: the rest of
  // its data goes through a buffer.
  builder.Record(u"big.bin", std::string(std::size_t{600} << 10, 'b'))
      .Record(u"after.txt", "never")
      .WriteTo(packages / "p.cil");
  if (c.replacing) {
    std::ofstream(out / "big.bin") << "old";
    expected["big.bin"] = "old";
  }

  testing::RecordingProgress progress;
  ExtractOptions options;
  options.outputFolder = out.Path();
  options.threads = c.threads;
  options.scanBlockSize = std::size_t{64} << 10;
  std::optional<ExtractError> error;
  try {
    const LargeAllocationsRefused refused(std::size_t{128} << 10);
    ExtractEmbeddedFiles(packages / "p.cil", progress, options);
  } catch (const ExtractError& thrown) {
    error = thrown;
  }

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->GetKind(), ExtractError::Kind::outOfMemory);
  EXPECT_STREQ(error->what(), "Out of memory while expanding memory stream");
  ASSERT_TRUE(error->Record().has_value());
  EXPECT_EQ(error->Record()->storedName, "big.bin");
  Files files = FilesIn(out.Path());
  if (!c.replacing) {
    // Under a free name, as far as it got, as after a write error.
    EXPECT_LT(files["big.bin"].size(), std::size_t{600} << 10);
    files.erase("big.bin");
  }
  EXPECT_EQ(files, expected);
  for (const std::string& entry : EntriesIn(out.Path())) {
    EXPECT_FALSE(entry.ends_with(".tmp")) << entry << " left behind";
  }
}

INSTANTIATE_TEST_SUITE_P(Sinks, OutOfMemoryTest,
                         ::testing::Values(OutOfMemoryCase{"one thread", 1, 0, false},
                                           OutOfMemoryCase{"one thread, replacing", 1, 0, true},
                                           OutOfMemoryCase{"second thread", 2, 40, false},
                                           OutOfMemoryCase{"second thread, replacing", 2, 40,
                                                           true}));

}  // namespace
}  // namespace korvalin
