// SPDX-License-Identifier: MIT
#include "TempFolder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "Utf8Path.h"

namespace korvalin::testing {

TempFolder::TempFolder() : path_(MakeScratchFolder()) {}

TempFolder::~TempFolder() {
  // Errors are swallowed so that the destructor never throws.
  std::error_code ignored;
  // Tests may take away permissions; give them back so everything goes.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  // previous_ is taken first, so if the change throws there is nothing to undo.
  std::filesystem::current_path(folder);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ignored;
  // Restored with errors ignored, so the destructor does not throw even if the old directory is
  // gone.
  std::filesystem::current_path(previous_, ignored);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are, with no line-ending translation on Windows.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void WriteWholeFile(const std::filesystem::path& path, std::span<const unsigned char> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing first flushes the buffer, so a failed write shows in the stream state checked next.
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::set<std::string> EntriesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Names are turned to UTF-8 so that they compare with the tests' UTF-8 strings on every
    // system.
    names.insert(Utf8FromPath(entry.path().filename()));
  }
  return names;
}

std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Folders and other entries are passed over; EntriesIn shows them.
    if (entry.is_regular_file()) {
      files[Utf8FromPath(entry.path().filename())] = ReadWholeFile(entry.path());
    }
  }
  return files;
}

}  // namespace korvalin::testing
