// SPDX-License-Identifier: MIT
#include "Workloads.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

#include "Command.h"
#include "PackageBuilder.h"

namespace fs = std::filesystem;

namespace korvalin::bench {
namespace {

// The time limit for each tar run.
constexpr std::chrono::seconds kToolLimit{600};
constexpr std::size_t kRecordHeaderSize = 24;  // marker, 14 unread bytes, data size

// Closing before the check makes a failed flush count as a failed write.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

void Append(std::ofstream& out, const PackageBuilder& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.Data().data()),
            static_cast<std::streamsize>(bytes.Size()));
}

std::string AsString(const PackageBuilder& bytes) {
  return {bytes.Data().begin(), bytes.Data().end()};
}

}  // namespace

Workloads::Workloads(fs::path folder) : folder_(std::move(folder)) {}

fs::path Workloads::Package(const std::string& name) const { return folder_ / (name + ".cil"); }

fs::path Workloads::Tar(const std::string& name) const { return folder_ / (name + ".tar"); }

// The buffer carries one spare word so the last 8-byte copy stays inside it when size is not a
// multiple of 8; size 10 copies at 0 and 8, into 18 bytes, then cuts back to 10.
std::string Workloads::RandomBytes(std::size_t size) {
  std::string bytes(size + sizeof(std::uint64_t), '\0');
  for (std::size_t i = 0; i < size; i += sizeof(std::uint64_t)) {
    const std::uint64_t word = random_();
    std::memcpy(bytes.data() + i, &word, sizeof word);
  }
  bytes.resize(size);
  return bytes;
}

void Workloads::TarFiles(const std::string& name, const fs::path& files,
                         const std::vector<std::string>& extraOptions,
                         const std::vector<std::string>& members) {
  // Through -C, members are named relative to `files`; the folder is deleted only after tar
  // succeeds, since a failing tar throws first.
  std::vector<std::string> command{"tar", "-cf", Tar(name).string(), "-C", files.string()};
  command.insert(command.end(), extraOptions.begin(), extraOptions.end());
  command.insert(command.end(), members.begin(), members.end());
  RunCommand(command, kToolLimit);
  fs::remove_all(files);
}

// One random file per size, named clip0.bin, clip1.bin and so on, goes both into the folder for
// tar and, behind 0x20 filler, as a record into the package.
void Workloads::ClipArt(const std::string& name, const std::vector<std::size_t>& sizes) {
  const fs::path files = folder_ / (name + "-files");
  fs::create_directories(files);
  std::ofstream package(Package(name), std::ios::binary);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string data = RandomBytes(sizes[i]);
    const std::string fileName = "clip" + std::to_string(i) + ".bin";
    WriteFile(files / fileName, data);
    PackageBuilder record;
    record.Fill(16, 0x20).Record(AsciiUnits(fileName), data);
    Append(package, record);
  }
  package.close();
  TarFiles(name, files, {}, {"."});
}

Workloads::Packed Workloads::RealFiles(const std::string& name, const fs::path& source,
                                       std::size_t count) {
  // In path order, so that every run of the benchmark packs the same files.
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(source)) {
    if (entry.is_regular_file()) {
      found.push_back(entry.path());
    }
  }
  // Sorting fixes the order, since recursive_directory_iterator promises none.
  std::sort(found.begin(), found.end());

  const fs::path files = folder_ / (name + "-files");
  fs::create_directories(files);
  std::ofstream package(Package(name), std::ios::binary);
  std::set<std::string> names;
  Packed packed;
  for (const fs::path& path : found) {
    // Checked before each file, so a count of 0 packs nothing.
    if (packed.files == count) {
      break;
    }
    const std::string fileName = path.filename().string();
    const bool plainAscii =
        std::all_of(fileName.begin(), fileName.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    // Files share one flat folder and one package, so a name already taken, or one with bytes
    // outside printable ASCII, is skipped and not counted.
    if (!plainAscii || !names.insert(fileName).second) {
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in) {
      throw std::runtime_error("cannot read " + path.string());
    }
    WriteFile(files / fileName, data);
    PackageBuilder record;
    record.Fill(16, 0x20).Record(AsciiUnits(fileName), data);
    Append(package, record);
    ++packed.files;
    packed.bytes += data.size();
  }
  package.close();
  TarFiles(name, files, {}, {"."});
  return packed;
}

void Workloads::NearMisses(const std::string& name, std::size_t size) {
  // One mebibyte of random bytes with the same six-byte pattern laid at every 64th offset.
  std::string block = RandomBytes(std::size_t{1} << 20);
  for (std::size_t i = 0; i + 6 <= block.size(); i += 64) {
    block.replace(i, 6, std::string("S\0P\0L\x01", 6));
  }
  std::ofstream package(Package(name), std::ios::binary);
  // The block repeats until `size` bytes are written, with the last copy cut short: 2.5 MiB is
  // written as 1 MiB, 1 MiB, then 0.5 MiB. Only a package is made, no tar.
  for (std::size_t written = 0; written < size; written += block.size()) {
    package.write(block.data(),
                  static_cast<std::streamsize>(std::min(block.size(), size - written)));
  }
}

void Workloads::Nested(const std::string& name, std::size_t size, std::size_t levels) {
  const std::u16string recordName = AsciiUnits(name + ".bin");
  // The header plus two bytes per name unit and one more unit: "deep.bin" is 8 units, so 24 + 18 =
  // 42 bytes per level.
  const std::size_t perLevel = kRecordHeaderSize + 2 * (recordName.size() + 1);
  // Innermost first: each level's data is the whole record inside it.
  std::vector<std::string> data{RandomBytes(size - std::min(size, levels * perLevel))};
  // For levels of 1 or more this builds levels - 1 wrappers, so data[k] is k records deep, and the
  // outermost record below makes `levels` in all.
  while (data.size() < levels) {
    PackageBuilder record;
    record.Record(recordName, data.back());
    data.push_back(AsString(record));
  }
  PackageBuilder outermost;
  outermost.Record(recordName, data.back());
  WriteFile(Package(name), AsString(outermost));

  // Written outermost first, like the records.
  const fs::path files = folder_ / (name + "-files");
  fs::create_directories(files);
  std::vector<std::string> members;
  for (std::size_t level = 0; level < levels; ++level) {
    members.push_back("level" + std::to_string(level));
    WriteFile(files / members.back(), data[levels - 1 - level]);
  }
  // The transform renames every member to <name>.bin, so the tar holds `levels` entries of one
  // name: level0 is the outermost record's data and the last is the random bytes.
  TarFiles(name, files, {"--transform=s,.*," + name + ".bin,"}, members);
}

// Tar members need distinct file names, clip0.bin, clip1.bin and so on, while every package record
// is named clip.bin.
void Workloads::SameName(const std::string& name, std::size_t count, std::size_t dataSize) {
  const fs::path files = folder_ / (name + "-files");
  fs::create_directories(files);
  std::ofstream package(Package(name), std::ios::binary);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string data = RandomBytes(dataSize);
    WriteFile(files / ("clip" + std::to_string(i) + ".bin"), data);
    PackageBuilder record;
    record.Record(u"clip.bin", data);
    Append(package, record);
  }
  package.close();
  TarFiles(name, files, {}, {"."});
}

void Workloads::NamesRunningOn(const std::string& name, std::size_t count) {
  // Records start every 64 bytes (even offsets), and each one's 257 bytes of
  // data cover the next few. A name thus starts at an odd offset, where the
  // units pair bytes across the even-offset fields: the marker, the 0x20
  // filler and the data size (257: bytes 01 01 00 00) give no zero unit.
  constexpr std::uint32_t kDataSize = 257;
  constexpr std::size_t kSpacing = 64;
  PackageBuilder records;
  for (std::size_t i = 0; i < count; ++i) {
    records.RecordHeader(
        kDataSize, PackageBuilder::Skipped{0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20,
                                           0x20, 0x20, 0x20, 0x20, 0x20});
    // Pads each record to 64 bytes: 24 of header, then 40 of 'x'.
    records.Fill(kSpacing - kRecordHeaderSize, 'x');
  }
  // The last record's data, then a zero unit at either parity ends every name.
  records.Fill(kDataSize, 'x').Fill(3, 0);
  // Only a package is written, count times 64 bytes, then 257 and 3 more; two records make 388
  // bytes.
  WriteFile(Package(name), AsString(records));
}

}  // namespace korvalin::bench
