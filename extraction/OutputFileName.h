// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvalin {

// The name a stored name is written under: the part after the last "\" or
// "/", with a leading drive prefix ("C:") dropped. Throws ExtractError
// "Cannot create file <name>" when that leaves "", "." or "..", and for a
// name that the system cannot hold as a plain file (see SystemCanHold).
std::string OutputFileName(const std::string& storedName);

// The part of a stored name that OutputFileName keeps, before it is checked:
// what a selection of records by name looks at.
std::string OutputNameCandidate(const std::string& storedName);

// Whether this system can hold `name` as a plain file in a folder, one
// version per system. A name it cannot hold would open a device or a
// stream, or write a different file.
bool SystemCanHold(const std::string& name);

}  // namespace korvalin
