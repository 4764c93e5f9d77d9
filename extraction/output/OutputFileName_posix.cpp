// SPDX-License-Identifier: MIT
#include "OutputFileName.h"

namespace korvalin {

// Any name without "/" (gone already) is a plain file here.
bool SystemCanHold(const std::string&) { return true; }

}  // namespace korvalin
