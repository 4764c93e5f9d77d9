// SPDX-License-Identifier: MIT
#include "WindowTexts.h"

#include "ExtractError.h"

namespace korvalin::ui {

std::string ResultBoxText(std::int32_t count) {
  return "Done. " + std::to_string(count) + " files.";
}

std::string ErrorBoxText(std::string message) {
  // Every byte of a UTF-8 sequence sorts after ".", as its character does, so
  // comparing the last byte is comparing the last character.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
    message.push_back('.');
  }
  return message;
}

std::string ErrorBoxText(const std::exception& error) {
  std::string text = ErrorBoxText(std::string(error.what()));
  const auto* const extractError = dynamic_cast<const ExtractError*>(&error);
  if (extractError != nullptr && text == "Cannot create file " && extractError->Record()) {
    text += "\nThe record at offset " + std::to_string(extractError->Record()->markerOffset) +
            " has a stored name that leaves no file name.";
  }
  return text;
}

}  // namespace korvalin::ui
