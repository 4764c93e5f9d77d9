// SPDX-License-Identifier: MIT
#include "WriteNowSink.h"

#include <new>

#include "ExtractError.h"
#include "RunInterrupted.h"

namespace korvalin {

void WriteRecordFile(OutputFile& output, const PackageFile& package, const EmbeddedRecord& record,
                     std::span<const unsigned char> dataStart, const std::atomic<bool>* stop) {
  try {
    output.Write(dataStart);
    // The bytes already in memory are not read again. For a 1000-byte record with 64 bytes in
    // dataStart, 936 bytes are copied, starting at DataOffset()+64.
    output.CopyFrom(package, record.DataOffset() + dataStart.size(),
                    record.dataSize - dataStart.size(), stop);
    output.CloseAndPutInPlace();
  } catch (ExtractError& error) {
    // If a deeper call already named a record, that name is kept.
    error.AtRecord(record);
    throw;
  } catch (const RunInterrupted&) {
    // The partial file is removed before the interruption goes on, so it does not stay.
    output.Discard();
    throw;
  } catch (const std::bad_alloc&) {
    // A buffer for this record's data: the run ends here, as for a write
    // error, and says where.
    ExtractError error = ExtractError::OutOfMemory();
    error.AtRecord(record);
    throw error;
  }
}

void WriteNowSink::Take(const EmbeddedRecord& record, const std::string& name,
                        std::span<const unsigned char> dataStart) {
  std::optional<OutputFile> output = folder_.Create(name, onConflict_);
  // No output means the conflict rule keeps the file already there: the record is reported as
  // skipped and nothing is written.
  if (!output) {
    report_(record, {RecordOutcome::Kind::skipped, name});
    return;
  }
  WriteRecordFile(*output, package_, record, dataStart, stop_);
  // The report gives the file's name as created, from output->Name().
  report_(record, {RecordOutcome::Kind::written, output->Name()});
}

void WriteNowSink::LeaveOut(const EmbeddedRecord& record, const std::string& name) {
  report_(record, {RecordOutcome::Kind::leftOut, name});
}

}  // namespace korvalin
