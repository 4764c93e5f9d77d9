// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <span>
#include <string>

#include "OnConflict.h"
#include "OutputFile.h"
#include "OutputFolder.h"
#include "PackageFile.h"
#include "RecordSink.h"

namespace korvalin {

// Writes `record`'s data into `output`: `dataStart` first, the rest from the
// package, then closes it and puts it in place. An interrupted file is
// removed. Throws ExtractError or RunInterrupted.
void WriteRecordFile(OutputFile& output, const PackageFile& package, const EmbeddedRecord& record,
                     std::span<const unsigned char> dataStart, const std::atomic<bool>* stop);

// The sink that writes every record as soon as it is taken.
class WriteNowSink final : public RecordSink {
 public:
  WriteNowSink(OutputFolder& folder, OnConflict onConflict, const PackageFile& package,
               const std::atomic<bool>* stop, Report report)
      : folder_(folder),
        onConflict_(onConflict),
        package_(package),
        stop_(stop),
        report_(std::move(report)) {}

  void Take(const EmbeddedRecord& record, const std::string& name,
            std::span<const unsigned char> dataStart) override;
  void LeaveOut(const EmbeddedRecord& record, const std::string& name) override;
  void Flush() override {}

 private:
  OutputFolder& folder_;
  OnConflict onConflict_;
  const PackageFile& package_;
  const std::atomic<bool>* stop_;
  Report report_;
};

}  // namespace korvalin
