// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "PackageFile.h"
#include "PackageReader.h"

namespace korvalin::cli {

// The content type of a record's data, from its first bytes.
std::string_view ContentTypeOf(const PackageFile& package, const EmbeddedRecord& record);

// Passes a record's data to `consume` piece by piece. Throws ExtractError
// "Stream read error" when the package ends before the data does.
void ReadRecordData(const PackageFile& package, const EmbeddedRecord& record,
                    const std::function<void(std::span<const unsigned char>)>& consume);

// The SHA-256 of a record's data, as hex digits.
std::string Sha256Of(const PackageFile& package, const EmbeddedRecord& record);

}  // namespace korvalin::cli
