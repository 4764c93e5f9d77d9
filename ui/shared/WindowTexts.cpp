// SPDX-License-Identifier: MIT
#include "WindowTexts.h"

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

}  // namespace korvalin::ui
