// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "EmbeddedRecord.h"
#include "PackageFile.h"

namespace korvalin::cli {

// The content type of a record's data, from its first bytes.
std::string_view ContentTypeOf(const PackageFile& package, const EmbeddedRecord& record);

// The SHA-256 of a record's data, as hex digits. Throws ExtractError
// "Stream read error" when the package ends before the data does.
std::string Sha256Of(const PackageFile& package, const EmbeddedRecord& record);

}  // namespace korvalin::cli
