// SPDX-License-Identifier: MIT
#include "PackageSources.h"

#include <algorithm>

#include "AsciiCase.h"
#include "PathIdentity.h"
#include "Utf8Path.h"

namespace korvalin::cli {
namespace {

bool HasPackageExtension(const std::filesystem::path& path) {
  return LowerAscii(Utf8FromPath(path.extension())) == ".cil";
}

// Goes through `folder` and the folders under it (not those behind links),
// one folder at a time: one that cannot be read is named in `errors` and
// left out, and the search goes on with the others.
void Search(const std::filesystem::path& folder, std::vector<PackageSource>& sources,
            std::vector<std::string>& errors) {
  std::vector<PackageSource> found;
  std::vector<std::filesystem::path> folders{folder};
  while (!folders.empty()) {
    const std::filesystem::path current = std::move(folders.back());
    folders.pop_back();
    std::error_code error;
    std::filesystem::directory_iterator entry(current, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
      std::error_code typeError;
      if (entry->is_directory(typeError) && !entry->is_symlink(typeError)) {
        folders.push_back(entry->path());
      } else if (entry->is_regular_file(typeError) && HasPackageExtension(entry->path())) {
        found.push_back({entry->path(), Utf8FromPath(entry->path()),
                         entry->path().parent_path().lexically_relative(folder)});
      }
    }
    if (error) {
      errors.push_back(Utf8FromPath(current) + ": cannot search the folder: " + error.message());
    }
  }
  std::sort(found.begin(), found.end(),
            [](const PackageSource& a, const PackageSource& b) { return a.path < b.path; });
  sources.insert(sources.end(), found.begin(), found.end());
}

}  // namespace

std::vector<PackageSource> FindPackages(const CliOptions& options,
                                        std::vector<std::string>& errors) {
  std::vector<PackageSource> sources;
  for (const std::filesystem::path& argument : options.packages) {
    std::error_code error;
    if (options.recursive && argument != "-" && std::filesystem::is_directory(argument, error)) {
      Search(argument, sources, errors);
    } else {
      sources.push_back({argument, Utf8FromPath(argument), {}});
    }
  }
  return sources;
}

std::vector<FileIdentity> IdentitiesOf(const std::vector<PackageSource>& sources) {
  std::vector<FileIdentity> identities;
  for (const PackageSource& source : sources) {
    if (source.IsStandardInput()) {
      // A plain file behind "-" is kept like a named package.
      if (const std::optional<FileIdentity> identity = IdentityOfStandardInput()) {
        identities.push_back(*identity);
      }
      continue;
    }
    // One that is not there fails on its own when its turn comes.
    if (const std::optional<FileIdentity> identity = IdentityOfPath(source.path)) {
      identities.push_back(*identity);
    }
  }
  return identities;
}

}  // namespace korvalin::cli
