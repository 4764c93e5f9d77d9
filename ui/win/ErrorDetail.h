// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string>

// What the error box says for `error`, in UTF-8: its message with the
// full-stop rule, then, for a record whose stored name leaves no file name
// (the message "Cannot create file " with nothing after it), a second line
// that says which record it is, by its offset in the package.
std::string ErrorBoxMessage(const std::exception& error);
