/*
 * Disk helpers for tests. TempFolder makes a fresh folder under the temporary directory and
 * deletes it with its contents. CurrentDirectory switches the working directory for its lifetime.
 * ReadWholeFile and FilesIn read back what a run wrote.
 */
#include "TempFolder.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "Utf8Path.h"

namespace korvalin::testing {

TempFolder::TempFolder() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // create_directory returns false when the name is taken, so a clash just draws another number;
  // after 100 clashes the constructor throws.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = std::filesystem::temp_directory_path() /
                           ("korvalin-test-" + std::to_string(random() % 1000000000000ULL));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests may take away permissions; give them back so everything goes.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // Permissions go back on the folder itself only, and errors land in ignored, so a failed cleanup
  // passes silently.
  std::filesystem::remove_all(path_, ignored);
}

CurrentDirectory::CurrentDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

CurrentDirectory::~CurrentDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

std::map<std::string, std::string> FilesIn(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // Only the folder's own regular files are read, keyed by UTF-8 name, and the map keeps them
    // sorted by name.
    if (entry.is_regular_file()) {
      files[Utf8FromPath(entry.path().filename())] = ReadWholeFile(entry.path());
    }
  }
  return files;
}

}  // namespace korvalin::testing
