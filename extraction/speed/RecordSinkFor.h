// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <memory>

#include "OnConflict.h"
#include "OutputFolder.h"
#include "PackageFile.h"
#include "RecordSink.h"

namespace korvalin {

// The sink a run writes its records through: on a second thread where
// `threads` says so (0: where the process may run on two processors, 1:
// never, 2 or more: always) and the process may open files enough for it,
// else at once.
std::unique_ptr<RecordSink> RecordSinkFor(unsigned threads, OutputFolder& folder,
                                          OnConflict onConflict, const PackageFile& package,
                                          const std::atomic<bool>* stop, RecordSink::Report report);

}  // namespace korvalin
