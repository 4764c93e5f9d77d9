// SPDX-License-Identifier: MIT
#include "ReferenceModel.h"

namespace korvalin::testing {

bool ModelSystemIsWindows() { return false; }

}  // namespace korvalin::testing
