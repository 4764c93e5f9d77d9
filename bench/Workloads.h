// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace korvalin::bench {

// Writes the benchmark's packages, and for those compared with tar, a tar of
// the same files, into one folder.
class Workloads {
 public:
  explicit Workloads(std::filesystem::path folder);

  // One record per size, each of random bytes under its own name
  // (NAME.cil), and a tar of the same files (NAME.tar).
  void ClipArt(const std::string& name, const std::vector<std::size_t>& sizes);

  // Random bytes without a marker, with a near miss (the marker with its last
  // byte changed) every 64 bytes (NAME.cil).
  void NearMisses(const std::string& name, std::size_t size);

  // `levels` records of one name, each holding the next as its data, in a
  // package of about `size` bytes (NAME.cil); and a tar (NAME.tar) of as many
  // members of that one name, holding the bytes each record writes, in order.
  void Nested(const std::string& name, std::size_t size, std::size_t levels);

  // `count` records of `dataSize` random bytes, all named "clip.bin"
  // (NAME.cil); and a tar (NAME.tar) of as many files of those sizes under
  // distinct names.
  void SameName(const std::string& name, std::size_t count, std::size_t dataSize);

  // `count` records whose names have no end of their own: each runs on over
  // the records after it to a zero unit at the end of the package (NAME.cil).
  void NamesRunningOn(const std::string& name, std::size_t count);

  // Up to `count` of the files found under `source` (a folder of real
  // pictures, such as Debian's clip art), one record each under its own
  // name (NAME.cil), and a tar of the same files (NAME.tar). Files of one
  // name in different folders, and names that are not plain ASCII, are
  // passed over. Returns the number of files and their total size.
  struct Packed {
    std::size_t files = 0;
    std::size_t bytes = 0;
  };
  Packed RealFiles(const std::string& name, const std::filesystem::path& source, std::size_t count);

  std::filesystem::path Package(const std::string& name) const;
  std::filesystem::path Tar(const std::string& name) const;

 private:
  std::string RandomBytes(std::size_t size);
  void TarFiles(const std::string& name, const std::filesystem::path& files,
                const std::vector<std::string>& extraOptions,
                const std::vector<std::string>& members);

  std::filesystem::path folder_;
  std::mt19937_64 random_{12};
};

}  // namespace korvalin::bench
