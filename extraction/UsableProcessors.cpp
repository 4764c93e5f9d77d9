// SPDX-License-Identifier: MIT
#include "UsableProcessors.h"

namespace korvalin {

// With setting 0, a process pinned to a single processor gets no second thread.
bool UseSecondThread(unsigned threads) {
  if (threads == 0) {
    return UsableProcessors() >= 2;
  }
  return threads >= 2;
}

}  // namespace korvalin
