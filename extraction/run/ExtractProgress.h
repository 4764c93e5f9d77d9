// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace korvalin {

// What a run reports while it goes. A run calls SetMaximum once, then for
// every written file ShowCount, SetProgress and PumpEvents, and FillProgress
// once at the end.
class TExtractProgress {
 public:
  virtual ~TExtractProgress() = default;

  virtual void SetMaximum(std::int32_t maximum) = 0;
  virtual void SetProgress(std::int32_t position) = 0;
  virtual void FillProgress() = 0;
  virtual void ShowCount(std::int32_t count) = 0;
  virtual void PumpEvents() = 0;
};

// Progress operations that do nothing, for runs nobody watches.
class SilentProgress final : public TExtractProgress {
 public:
  void SetMaximum(std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  void FillProgress() override {}
  void ShowCount(std::int32_t) override {}
  void PumpEvents() override {}
};

}  // namespace korvalin
