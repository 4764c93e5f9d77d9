// SPDX-License-Identifier: MIT
#include "TerminalProgress.h"

#include <algorithm>

#include "CharacterWidth.h"

namespace korvalin::cli {
namespace {

constexpr int kWidestBar = 30;
constexpr int kNarrowestBar = 10;
constexpr int kAssumedColumns = 80;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The width of the character (a UTF-8 sequence) that starts at text[at].
int WidthAt(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
  for (int i = 1; i < length && at + static_cast<std::size_t>(i) < text.size(); ++i) {
    c = (c << 6) | (static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]) & 0x3Fu);
  }
  return CharacterWidth(c);
}

// The end of `text` that fits `columns`, marked as cut with "...".
std::string KeepEnd(const std::string& text, int columns) {
  if (DisplayWidth(text) <= columns) {
    return text;
  }
  if (columns <= 3) {
    return std::string(static_cast<std::size_t>(std::max(columns, 0)), '.');
  }
  std::size_t from = text.size();
  int kept = 0;
  for (std::size_t at = text.size(); at > 0;) {
    --at;
    if (IsContinuation(text[at])) continue;
    kept += WidthAt(text, at);
    if (kept > columns - 3) break;
    from = at;
  }
  return "..." + text.substr(from);
}

}  // namespace

int DisplayWidth(const std::string& text) {
  int width = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!IsContinuation(text[at])) width += WidthAt(text, at);
  }
  return width;
}

TerminalProgress::TerminalProgress(std::FILE* terminal, std::string label, Columns columns,
                                   Style style)
    : terminal_(terminal), label_(std::move(label)), columns_(std::move(columns)), style_(style) {}

TerminalProgress::~TerminalProgress() {
  if (lineOpen_) {
    std::fputc('\n', terminal_);
  }
}

void TerminalProgress::SetMaximum(std::int32_t maximum) {
  maximum_ = std::max(maximum, 0);
  if (style_ == Style::plainLines) {
    DrawPlain(false);
    return;
  }
  Draw();
}

void TerminalProgress::SetProgress(std::int32_t position) { position_ = position; }

void TerminalProgress::ShowCount(std::int32_t count) { count_ = count; }

void TerminalProgress::PumpEvents() {
  if (style_ == Style::plainLines) {
    DrawPlain(false);
    return;
  }
  const bool resized = columns_().value_or(kAssumedColumns) != drawnColumns_;
  if (resized || std::chrono::steady_clock::now() - lastDraw_ >= kRedrawInterval) {
    Draw();
  }
}

void TerminalProgress::FillProgress() {
  position_ = maximum_;
  if (style_ == Style::plainLines) {
    DrawPlain(true);
    return;
  }
  Draw();
  std::fputc('\n', terminal_);
  lineOpen_ = false;
}

// The line for a terminal `columns` wide, one short of it, since writing the
// last column makes some terminals wrap.
std::string TerminalProgress::Line(int columns) const {
  const double fraction =
      maximum_ > 0 ? std::clamp(static_cast<double>(position_) / maximum_, 0.0, 1.0) : 1.0;
  char tail[48];
  std::snprintf(tail, sizeof tail, " %3d%%  %d files", static_cast<int>(fraction * 100), count_);
  const int room = columns - 1 - static_cast<int>(std::char_traits<char>::length(tail));
  // Label, " [", bar, "]": the bar gives way first, then the label.
  const int labelWidth = DisplayWidth(label_);
  const int bar = std::clamp(room - labelWidth - 3, kNarrowestBar, kWidestBar);
  if (room < kNarrowestBar + 3 + 4) {
    return KeepEnd(tail + 1, columns - 1);  // no room for a bar: the figures alone
  }
  const std::string label = KeepEnd(label_, room - bar - 3);
  const auto filled = static_cast<std::size_t>(fraction * bar);
  return label + " [" + std::string(filled, '#') +
         std::string(static_cast<std::size_t>(bar) - filled, ' ') + "]" + tail;
}

int TerminalProgress::Tenths() const {
  return maximum_ > 0 ? static_cast<int>(std::clamp<std::int64_t>(
                            std::int64_t{position_} * 10 / maximum_, 0, 10))
                      : 10;
}

// A whole line for each tenth reached, the last one always: nothing that
// moves the cursor, not even "\r".
void TerminalProgress::DrawPlain(bool last) {
  const int tenths = Tenths();
  if (tenths == printedTenths_ && !last) {
    return;
  }
  const std::string line = Line(columns_().value_or(kAssumedColumns));
  if (line == printedLine_) {
    return;
  }
  std::fprintf(terminal_, "%s\n", line.c_str());
  std::fflush(terminal_);
  printedTenths_ = tenths;
  printedLine_ = line;
}

void TerminalProgress::Draw() {
  const int columns = columns_().value_or(kAssumedColumns);
  const std::string line = Line(columns);
  if (lineOpen_ && columns < drawnColumns_ && drawnLength_ > columns) {
    // The terminal has narrowed under a line longer than it now is: it has
    // rewrapped the line over more rows, and the cursor is on the last.
    // Go back to the first and clear them all.
    std::fprintf(terminal_, "\x1b[%dA", (drawnLength_ - 1) / columns);
  }
  // "\x1b[J" clears what is left of the old line and rows below it.
  std::fprintf(terminal_, "\r%s%s", line.c_str(), lineOpen_ ? "\x1b[J" : "");
  std::fflush(terminal_);
  lineOpen_ = true;
  drawnColumns_ = columns;
  drawnLength_ = DisplayWidth(line);
  lastDraw_ = std::chrono::steady_clock::now();
}

}  // namespace korvalin::cli
