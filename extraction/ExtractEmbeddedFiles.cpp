#include "ExtractEmbeddedFiles.h"

#include <algorithm>

#include "EmbeddedName.h"
#include "OutputFile.h"
#include "ProgressScale.h"

namespace korvalin {

std::int32_t ExtractEmbeddedFiles(const std::filesystem::path& path, TExtractProgress& progress,
                                  const ExtractOptions& options) {
  PackageReader reader(path, options.scanBlockSize);
  const PackageFile& package = reader.File();
  const ProgressScale scale(package.Size());
  const std::filesystem::path folder =
      options.outputFolder.empty() ? std::filesystem::path(".") : options.outputFolder;

  progress.SetMaximum(scale(package.Size()));
  std::int32_t count = 0;
  while (const auto record = reader.NextRecord()) {
    const std::string name = OutputFileName(record->storedName);
    std::optional<OutputFile> output =
        OutputFile::Create(folder, name, options.onConflict, package);
    if (!output) {
      if (options.onRecord) {
        options.onRecord(*record, std::nullopt);
      }
      continue;
    }
    // The scan has usually read the start of the data already.
    const auto resident = reader.Resident(record->DataOffset());
    const std::size_t fromMemory = std::min<std::size_t>(resident.size(), record->dataSize);
    output->Write(resident.first(fromMemory));
    output->CopyFrom(package, record->DataOffset() + fromMemory, record->dataSize - fromMemory);
    output->Close();
    ++count;
    if (options.onRecord) {
      options.onRecord(*record, output->Name());
    }
    progress.ShowCount(count);
    progress.SetProgress(scale(record->recordPosition));
    progress.PumpEvents();
  }
  progress.FillProgress();
  return count;
}

}  // namespace korvalin
