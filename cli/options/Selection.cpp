// SPDX-License-Identifier: MIT
#include "Selection.h"

#include <algorithm>
#include <optional>

#include "FoldCase.h"
#include "Utf8Text.h"

namespace korvalin::cli {
namespace {

// Matches the set that opens at glob[at] ("[") against `c`, by code point
// and in any case. Returns where the set ends and whether it matched, or
// nothing when the "[" opens no set and stands for itself.
std::optional<std::pair<std::size_t, bool>> MatchSet(const std::u32string& glob, std::size_t at,
                                                     char32_t c) {
  const char32_t folded = FoldCase(c);
  std::size_t i = at + 1;
  const bool negated = i < glob.size() && (glob[i] == U'!' || glob[i] == U'^');
  if (negated) ++i;
  bool matched = false;
  bool first = true;
  for (; i < glob.size() && (first || glob[i] != U']'); ++i, first = false) {
    if (i + 2 < glob.size() && glob[i + 1] == U'-' && glob[i + 2] != U']') {
      const char32_t low = glob[i];
      const char32_t high = glob[i + 2];
      matched = matched || (c >= low && c <= high) ||
                (folded >= FoldCase(low) && folded <= FoldCase(high));
      i += 2;
    } else {
      matched = matched || FoldCase(glob[i]) == folded;
    }
  }
  if (i >= glob.size()) {
    return std::nullopt;
  }
  return std::pair{i + 1, matched != negated};
}

}  // namespace

bool GlobMatches(const std::string& globText, const std::string& nameText) {
  const std::u32string glob = CodePointsOf(globText);
  const std::u32string name = CodePointsOf(nameText);
  // One star at a time is enough to backtrack to: linear in practice, and
  // never worse than glob length times name length.
  std::size_t g = 0;
  std::size_t n = 0;
  std::optional<std::pair<std::size_t, std::size_t>> star;
  while (n < name.size()) {
    if (g < glob.size() && glob[g] == U'*') {
      star = std::pair{++g, n};
      continue;
    }
    if (g < glob.size()) {
      if (glob[g] == U'?') {
        ++g;
        ++n;
        continue;
      }
      if (glob[g] == U'[') {
        if (const auto set = MatchSet(glob, g, name[n])) {
          if (set->second) {
            g = set->first;
            ++n;
            continue;
          }
        } else if (name[n] == U'[') {
          ++g;
          ++n;
          continue;
        }
      } else if (FoldCase(glob[g]) == FoldCase(name[n])) {
        ++g;
        ++n;
        continue;
      }
    }
    if (!star) {
      return false;
    }
    g = star->first;
    n = ++star->second;
  }
  return std::all_of(glob.begin() + static_cast<std::ptrdiff_t>(std::min(g, glob.size())),
                     glob.end(), [](char32_t c) { return c == U'*'; });
}

bool Selection::Takes(const std::string& name) const {
  const auto matches = [&name](const std::string& glob) { return GlobMatches(glob, name); };
  return (include_.empty() || std::any_of(include_.begin(), include_.end(), matches)) &&
         std::none_of(exclude_.begin(), exclude_.end(), matches);
}

}  // namespace korvalin::cli
