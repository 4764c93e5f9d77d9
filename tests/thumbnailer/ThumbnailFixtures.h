// SPDX-License-Identifier: MIT
// Hand-made pictures for the thumbnailer's tests: a WMF and an EMF, each a
// rectangle filled with one colour that the thumbnail must show.
#pragma once

#include <cstdint>
#include <string>

#include "MetafileBuilder.h"

namespace korvalin::testing {

inline std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A placeable WMF of 1000 x 500 units: a red rectangle with a margin.
inline std::string RedPlaceableWmf() {
  constexpr std::uint16_t kCreateBrush = 0x02FC;
  constexpr std::uint16_t kSelectObject = 0x012D;
  constexpr std::uint16_t kRectangle = 0x041B;
  return AsText(WmfBuilder()
                    .Placeable(0, 0, 1000, 500, 1440)
                    .Record(kCreateBrush, {0, 0x00FF, 0x0000, 0})  // solid, RGB(255, 0, 0)
                    .Record(kSelectObject, {0})
                    .Record(kRectangle, {400, 900, 100, 100})
                    .Build());
}

// An EMF whose frame is twice as wide as high: a green rectangle.
inline std::string GreenEmf() {
  constexpr std::uint32_t kEmrSelectObject = 37;
  constexpr std::uint32_t kEmrCreateBrush = 39;
  constexpr std::uint32_t kEmrRectangle = 43;
  return AsText(EmfBuilder()
                    .Record(kEmrCreateBrush, {1, 0, 0x0000FF00, 0})  // solid, RGB(0, 255, 0)
                    .Record(kEmrSelectObject, {1})
                    .Record(kEmrRectangle, {100, 100, 900, 400})
                    .Build());
}

// A WMF whose first record claims far more bytes than the file has.
inline std::string BrokenWmf() {
  return AsText(WmfBuilder().Raw({0xE8, 0x03, 0x00, 0x00, 0x18, 0x04}).Build(false));
}

}  // namespace korvalin::testing
