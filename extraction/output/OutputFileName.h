// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace korvalin {

// The name a stored name is written under: the part after the last "\" or
// "/", with a leading drive prefix ("C:") dropped. Throws ExtractError
// "Cannot create file <name>" when that leaves "", "." or "..", and for a
// name that the system cannot hold as a plain file (see SystemCanHold).
std::string OutputFileName(const std::string& storedName);

// The same, or nothing where OutputFileName would throw.
std::optional<std::string> ValidOutputFileName(const std::string& storedName);

// The name a record is selected by (-i and -x match it), the same whatever
// is done with the record: its output file name, or the stored name as it
// stands where that leaves no file name, so that such a record can still be
// told from others and left out.
std::string SelectionName(const std::string& storedName);

// Whether this system can hold `name` as a plain file in a folder, one
// version per system. A name it cannot hold would open a device or a
// stream, or write a different file.
bool SystemCanHold(const std::string& name);

}  // namespace korvalin
