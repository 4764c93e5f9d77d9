#pragma once

#include <string>

#include "PackageStream.h"

namespace korvalin {

// Reads a record's name field at the stream's position: UTF-16LE units up to
// and including a zero unit. Returns the first 50 units as UTF-8; units past
// those are read and dropped. Leaves the stream just after the zero unit.
// Throws ExtractError "Stream read error" when the package ends first.
std::string ReadEmbeddedName(PackageStream& stream);

// The name a stored name is written under: the part after the last "\" or
// "/", with a leading drive prefix ("C:") dropped. Throws ExtractError
// "Cannot create file <name>" when that leaves "", "." or "..", and on
// Windows for a name that Windows cannot hold.
std::string OutputFileName(const std::string& storedName);

}  // namespace korvalin
