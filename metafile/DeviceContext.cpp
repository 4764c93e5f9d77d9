// SPDX-License-Identifier: MIT
#include "DeviceContext.h"

namespace korvalin::metafile {

// The low four bits pick the dash (1 to 4 broken styles, 5 none, anything else solid), 0x0F00 the
// cap and 0xF000 the join, both defaulting to round: 0x2201 gives a dashed pen with flat caps and
// mitred joins. A negative width counts as its size.
Pen Pen::FromStyle(std::uint32_t style, double width, Color color) {
  Pen pen;
  pen.color = color;
  pen.width = width < 0 ? -width : width;
  switch (style & 0x0F) {
    case 1:
      pen.style = Style::dash;
      break;
    case 2:
      pen.style = Style::dot;
      break;
    case 3:
      pen.style = Style::dashDot;
      break;
    case 4:
      pen.style = Style::dashDotDot;
      break;
    case 5:
      pen.style = Style::none;
      break;
    default:
      pen.style = Style::solid;
      break;  // solid, inside frame, user, alternate
  }
  switch (style & 0x0F00) {
    case 0x0100:
      pen.cap = Cap::square;
      break;
    case 0x0200:
      pen.cap = Cap::flat;
      break;
    default:
      pen.cap = Cap::round;
      break;
  }
  switch (style & 0xF000) {
    case 0x1000:
      pen.join = Join::bevel;
      break;
    case 0x2000:
      pen.join = Join::miter;
      break;
    default:
      pen.join = Join::round;
      break;
  }
  return pen;
}

// A hatch index above 5 makes the brush solid in its colour, as any style other than 1 or 2 does.
Brush Brush::FromStyle(std::uint32_t style, Color color, std::uint32_t hatch) {
  Brush brush;
  brush.color = color;
  switch (style) {
    case 0:
      brush.style = Style::solid;
      break;
    case 2:
      brush.style = hatch <= 5 ? Style::hatched : Style::solid;
      brush.hatch = hatch;
      break;
    case 1:
      brush.style = Style::none;
      break;
    default:
      brush.style = Style::solid;
      break;  // patterns without their image
  }
  return brush;
}

// A negative index counts back from the newest save and a positive one counts from the oldest,
// starting at 1; 0 or out of range changes nothing. With four saves, -1 takes the newest and
// leaves three, and 2 takes the second and drops it and all after it.
bool DcStack::Restore(int which, DcState& state) {
  std::size_t keep = 0;  // how many saves stay after this one is taken
  if (which < 0) {
    const auto back = static_cast<std::size_t>(-static_cast<long long>(which));
    if (back > saved_.size()) {
      return false;
    }
    keep = saved_.size() - back;
  } else if (which > 0) {
    if (static_cast<std::size_t>(which) > saved_.size()) {
      return false;
    }
    keep = static_cast<std::size_t>(which) - 1;
  } else {
    return false;
  }
  state = std::move(saved_[keep]);
  saved_.resize(keep);
  return true;
}

}  // namespace korvalin::metafile
