// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "PageCache.h"

namespace korvalin::bench {
namespace {

class ReadOnlyFile {
 public:
  // Opens read-only with O_CLOEXEC, so a program executed while the file is open does not inherit
  // the descriptor; the destructor closes it.
  explicit ReadOnlyFile(const std::filesystem::path& path)
      : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (descriptor_ < 0) {
      throw std::runtime_error("cannot open " + path.string());
    }
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile() { ::close(descriptor_); }

  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

class Mapping {
 public:
  // A shared, read-only view of the whole file, unmapped on destruction.
  Mapping(int descriptor, std::size_t size)
      : address_(::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0)), size_(size) {
    if (address_ == MAP_FAILED) {
      throw std::runtime_error("cannot map a file to check its cached pages");
    }
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping() { ::munmap(address_, size_); }

  void* Address() const { return address_; }

 private:
  void* address_;
  std::size_t size_;
};

double ResidentFraction(int descriptor, std::size_t size) {
  // An empty file has no pages, and mmap rejects a zero length, so it counts as fully evicted.
  if (size == 0) {
    return 0;
  }
  // Mapping alone faults nothing in, so the check does not undo the eviction.
  const Mapping mapping(descriptor, size);
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // One entry per page, rounded up: 10,000 bytes with 4096-byte pages gives 3.
  std::vector<unsigned char> pages((size + pageSize - 1) / pageSize);
  if (::mincore(mapping.Address(), size, pages.data()) != 0) {
    throw std::runtime_error("mincore failed");
  }
  std::size_t resident = 0;
  for (const unsigned char page : pages) {
    // Only the lowest bit of each entry says whether that page is resident.
    resident += page & 1U;
  }
  return static_cast<double>(resident) / static_cast<double>(pages.size());
}

}  // namespace

void WriteBackEverything() { ::sync(); }

double EvictFromPageCache(const std::filesystem::path& file) {
  const ReadOnlyFile input(file);
  struct stat status {};
  // The size from fstat sets how far the residency check looks.
  if (::fstat(input.Descriptor(), &status) != 0) {
    throw std::runtime_error("cannot stat " + file.string());
  }
  // Dirty pages cannot be dropped; the input's were written back long ago,
  // but make sure.
  ::fdatasync(input.Descriptor());
  ::posix_fadvise(input.Descriptor(), 0, 0, POSIX_FADV_DONTNEED);
  // The fadvise call's length of 0 covers the file to its end, and the fraction is measured over
  // the whole current size.
  return ResidentFraction(input.Descriptor(), static_cast<std::size_t>(status.st_size));
}

}  // namespace korvalin::bench
