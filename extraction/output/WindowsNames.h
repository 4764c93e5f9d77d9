// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvalin {

// Whether Windows can hold `name` (UTF-8) as the name of a plain file in a
// folder: not a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
// CONOUT$; in any case, with or without an extension), no character below
// 32 nor any of < > : " / \ | ? * (they name streams, devices and
// patterns), and no trailing dot or space, which Windows would drop and so
// write a different file.
bool IsWindowsFileName(const std::string& name);

}  // namespace korvalin
