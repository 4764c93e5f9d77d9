/*
 * Draws a one-line progress bar, label, percentage and file count on terminal_, starting each
 * drawing with a carriage return so it overwrites the last. SetProgress and ShowCount only store
 * values. Drawing happens in SetMaximum, FillProgress and PumpEvents, the last at most once every
 * 100 ms. lineOpen_ records that the bar's line has no newline yet, so FillProgress or the
 * destructor can end it.
 */
#include "TerminalProgress.h"

#include <algorithm>

namespace korvalin::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

TerminalProgress::TerminalProgress(std::FILE* terminal, std::string label)
    : terminal_(terminal), label_(std::move(label)) {}

TerminalProgress::~TerminalProgress() {
  if (lineOpen_) {
    std::fputc('\n', terminal_);
  }
}

void TerminalProgress::SetMaximum(std::int32_t maximum) {
  // A negative maximum is clamped to 0, which draws a full bar.
  maximum_ = std::max(maximum, 0);
  Draw();
}

void TerminalProgress::SetProgress(std::int32_t position) { position_ = position; }

void TerminalProgress::ShowCount(std::int32_t count) { count_ = count; }

void TerminalProgress::PumpEvents() {
  // lastDraw_ starts at the clock's epoch, so the first call always draws.
  if (std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval) {
    Draw();
  }
}

void TerminalProgress::FillProgress() {
  position_ = maximum_;
  Draw();
  std::fputc('\n', terminal_);
  lineOpen_ = false;
}

void TerminalProgress::Draw() {
  const double fraction =
      maximum_ > 0 ? std::clamp(static_cast<double>(position_) / maximum_, 0.0, 1.0) : 1.0;
  const int filled = static_cast<int>(fraction * kBarWidth);
  const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBarWidth - filled), ' ');
  std::fprintf(terminal_, "\r%s [%s] %3d%%  %d files", label_.c_str(), bar.c_str(),
               static_cast<int>(fraction * 100), count_);
  std::fflush(terminal_);
  lineOpen_ = true;
  lastDraw_ = std::chrono::steady_clock::now();
}

}  // namespace korvalin::cli
