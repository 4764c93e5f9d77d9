// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "QuietStandardError.h"

namespace korvalin::thumbnailer {

QuietStandardError::QuietStandardError() {
  // Output still buffered goes to the real standard error before the descriptor is swapped.
  std::fflush(stderr);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) {
    return;
  }
  // The real standard error is kept at descriptor 3 or above, closed in child processes.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  // If the swap fails, the copy is dropped and standard error is left alone, so the destructor
  // does nothing.
  if (saved_ >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
  close(nowhere);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) {
    return;
  }
  // Whatever was buffered meanwhile goes to /dev/null, then the real standard error comes back.
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace korvalin::thumbnailer
