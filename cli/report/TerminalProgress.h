// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "ExtractProgress.h"

namespace korvalin::cli {

// A one-line progress bar redrawn in place on a terminal. It fits the
// terminal's width, asked again at each redraw, so that it never wraps, and
// it redraws at once when the width changes. On a terminal that cannot move
// its cursor (TERM=dumb) it prints a plain line at each tenth instead.
class TerminalProgress final : public TExtractProgress {
 public:
  using Columns = std::function<std::optional<int>()>;
  enum class Style { inPlace, plainLines };

  TerminalProgress(std::FILE* terminal, std::string label, Columns columns,
                   Style style = Style::inPlace);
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
  void DrawPlain(bool last);
  int Tenths() const;
  std::string Line(int columns) const;

  std::FILE* terminal_;
  std::string label_;
  Columns columns_;
  Style style_;
  int printedTenths_ = -1;  // plain lines: the tenths and the text of the last
  std::string printedLine_;
  std::int32_t maximum_ = 0;
  std::int32_t position_ = 0;
  std::int32_t count_ = 0;
  bool lineOpen_ = false;
  int drawnColumns_ = 0;  // the terminal's width at the last draw
  int drawnLength_ = 0;   // characters on the line at the last draw
  std::chrono::steady_clock::time_point lastDraw_{};
};

// How many terminal columns `text` (UTF-8) takes.
int DisplayWidth(const std::string& text);

}  // namespace korvalin::cli
