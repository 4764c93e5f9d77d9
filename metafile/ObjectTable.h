// SPDX-License-Identifier: MIT
// The WMF object table: a created object takes the lowest free index, as
// GDI hands them out, and SelectObject/DeleteObject name it by that index.
// Finding the lowest free index costs O(log n), so a table of 65535 objects
// churned by every record stays linear in the input.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

#include "DeviceContext.h"

namespace korvalin::metafile {

struct GdiObject {
  enum class Kind { pen, brush, font, region, other } kind = Kind::other;
  Pen pen;
  Brush brush;
  Font font;
  Box regionBounds;
};

class ObjectTable {
 public:
  // Takes the lowest free index.
  void Add(GdiObject object);
  const GdiObject* Find(std::size_t index) const;
  void Remove(std::size_t index);

 private:
  std::vector<std::optional<GdiObject>> slots_;
  std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> free_;
};

}  // namespace korvalin::metafile
