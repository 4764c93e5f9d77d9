// SPDX-License-Identifier: MIT
#pragma once

// Lets assistive technology (AT-SPI on Linux) take the program's window for
// what it is: a top-level frame, not a plain filler of some other window.
// Installing it again does nothing.
void InstallWindowAccessibility();
