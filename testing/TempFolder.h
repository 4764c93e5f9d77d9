// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>

namespace korvalin::testing {

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
// A new, empty folder under the system's temporary folder that no other
// process can have picked; one version per system.
std::filesystem::path MakeScratchFolder();

class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Makes `folder` the process's current directory for as long as it lives.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::filesystem::path& folder);
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  ~CurrentDirectory();

 private:
  std::filesystem::path previous_;
};

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, std::span<const unsigned char> bytes);

// The names of all entries in `folder`, files or not, so that leftovers
// such as temporary files show.
std::set<std::string> EntriesIn(const std::filesystem::path& folder);

// Every regular file in `folder`, by name, with its contents.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder);

}  // namespace korvalin::testing
