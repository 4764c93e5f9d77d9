// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <string>

namespace korvalin::bench {

// What a figure depends on: processor model, cores (all, and usable by this
// process), the file system holding `workFolder`, kernel and load.
std::string DescribeMachine(const std::filesystem::path& workFolder);

}  // namespace korvalin::bench
