// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>

// The program's two message boxes, both captioned with the application title
// and with one OK button; modal to `owner`.

// "Done. N files.", no icon.
void ShowResultBox(HWND owner, std::int32_t count);

// An error's UTF-8 message with the full-stop rule, and the error icon.
void ShowErrorBox(HWND owner, const std::string& message);

// An error as the error box says it (ErrorBoxText), with the error icon.
void ShowErrorBox(HWND owner, const std::exception& error);
