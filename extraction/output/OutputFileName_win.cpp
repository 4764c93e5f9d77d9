// SPDX-License-Identifier: MIT
#include "OutputFileName.h"
#include "WindowsNames.h"

namespace korvalin {

bool SystemCanHold(const std::string& name) { return IsWindowsFileName(name); }

}  // namespace korvalin
