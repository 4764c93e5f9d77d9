// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace korvalin::ui {

// The application title: the caption of the window and of its boxes.
inline constexpr std::string_view kApplicationTitle = "Korvalin";
// The open dialog's title and its one filter.
inline constexpr std::string_view kOpenDialogTitle = "Vyber soubor s kopií karty";
inline constexpr std::string_view kPackageFilterName = "CIL - Clip gallery";
inline constexpr std::string_view kPackagePattern = "*.cil";
inline constexpr std::string_view kStartCaption = "Select CIL file...";
inline constexpr std::string_view kFilesCaption = "Files:";

// "Done. N files." for every count, one and zero included.
std::string ResultBoxText(std::int32_t count);

// An error message (UTF-8) as the error box shows it: with a full stop
// appended when its last character sorts after ".".
std::string ErrorBoxText(std::string message);

// What the error box says for `error`: its message with that rule, then, for
// a record whose stored name leaves no file name (the message "Cannot create
// file " with nothing after it), a second line that says which record it
// is, by its offset in the package.
std::string ErrorBoxText(const std::exception& error);

}  // namespace korvalin::ui
