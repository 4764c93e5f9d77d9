// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>

#include "NativeFile.h"

namespace korvalin::cli {

// The file that `path` names now, through any links, found without opening
// it for reading; nothing when there is none. One version per system.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path);

// The file that standard output writes into; nothing when the system cannot
// tell.
std::optional<FileIdentity> IdentityOfStandardOutput();

// The plain file that standard input reads, if it is one.
std::optional<FileIdentity> IdentityOfStandardInput();

}  // namespace korvalin::cli
