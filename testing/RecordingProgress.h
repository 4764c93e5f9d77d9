// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ExtractProgress.h"

namespace korvalin::testing {

// Keeps every progress call, in order, as text such as "ShowCount(2)".
class RecordingProgress : public TExtractProgress {
 public:
  void SetMaximum(std::int32_t maximum) override { Add("SetMaximum", maximum); }
  void SetProgress(std::int32_t position) override { Add("SetProgress", position); }
  void FillProgress() override { calls.emplace_back("FillProgress()"); }
  void ShowCount(std::int32_t count) override { Add("ShowCount", count); }
  // Meddler calls this before its one meddle, so "PumpEvents()" is logged ahead of the meddle's
  // effects.
  void PumpEvents() override { calls.emplace_back("PumpEvents()"); }

  // Only grows; nothing here clears it.
  std::vector<std::string> calls;

 private:
  // Formats a call as its name with the value in parentheses: SetMaximum with 7 gives
  // "SetMaximum(7)".
  void Add(const char* operation, std::int32_t value) {
    calls.push_back(std::string(operation) + "(" + std::to_string(value) + ")");
  }
};

}  // namespace korvalin::testing
