#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ExtractProgress.h"

namespace korvalin::cli {

// A one-line progress bar redrawn in place on a terminal.
class TerminalProgress final : public TExtractProgress {
 public:
  TerminalProgress(std::FILE* terminal, std::string label);
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;
  // Ends the line if a run stopped half way.
  ~TerminalProgress() override;

  void SetMaximum(std::int32_t maximum) override;
  void SetProgress(std::int32_t position) override;
  void FillProgress() override;
  void ShowCount(std::int32_t count) override;
  void PumpEvents() override;

 private:
  void Draw();

  std::FILE* terminal_;
  std::string label_;
  std::int32_t maximum_ = 0;
  std::int32_t position_ = 0;
  std::int32_t count_ = 0;
  bool lineOpen_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace korvalin::cli
