// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvalin {

// Builds package bytes in memory: records and whatever lies between them.
class PackageBuilder {
 public:
  using Skipped = std::array<unsigned char, 14>;

  // Any bytes, e.g. filler between records.
  PackageBuilder& Bytes(std::span<const unsigned char> bytes);
  PackageBuilder& Bytes(std::string_view bytes);
  PackageBuilder& Fill(std::size_t count, unsigned char byte);

  // The marker, the 14 unread bytes and the data size field: the start of a
  // record whose data and name the caller adds (or leaves out).
  PackageBuilder& RecordHeader(std::uint32_t dataSize, const Skipped& skipped = {});
  // A name field: the units, then a zero unit.
  PackageBuilder& Name(std::u16string_view units);
  // A whole record.
  PackageBuilder& Record(std::u16string_view name, std::string_view data,
                         const Skipped& skipped = {});

  std::size_t Size() const { return bytes_.size(); }
  const std::vector<unsigned char>& Data() const { return bytes_; }
  // Removes the last `count` bytes, to cut a package short.
  PackageBuilder& DropLast(std::size_t count) {
    bytes_.resize(bytes_.size() - count);
    return *this;
  }

  void WriteTo(const std::filesystem::path& path) const;

 private:
  std::vector<unsigned char> bytes_;
};

// "abc" -> u"abc", for plain ASCII names.
std::u16string AsciiUnits(std::string_view ascii);

}  // namespace korvalin
