// SPDX-License-Identifier: MIT
#include "ErrorDetail.h"

#include <string_view>

#include "ExtractError.h"
#include "WindowTexts.h"

namespace {

// The message of a record whose stored name is empty or ends in a folder
// separator: the name it would have written is empty.
constexpr std::string_view kNamelessMessage = "Cannot create file ";

// The error's record, where the engine names it.
template <typename Error>
std::string RecordLine(const Error& error) {
  if constexpr (requires { error.Record()->markerOffset; }) {
    if (const auto& record = error.Record()) {
      return "The record at offset " + std::to_string(record->markerOffset) +
             " has a stored name that leaves no file name.";
    }
  }
  return {};
}

}  // namespace

std::string ErrorBoxMessage(const std::exception& error) {
  std::string text = korvalin::ui::ErrorBoxText(error.what());
  const auto* const extractError = dynamic_cast<const korvalin::ExtractError*>(&error);
  if (extractError != nullptr && text == kNamelessMessage) {
    if (const std::string line = RecordLine(*extractError); !line.empty()) {
      text += "\n" + line;
    }
  }
  return text;
}
