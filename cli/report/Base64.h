// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvalin::cli {

// The bytes in the standard Base64 alphabet, padded with "=".
std::string Base64(const std::string& bytes);

}  // namespace korvalin::cli
