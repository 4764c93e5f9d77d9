// SPDX-License-Identifier: MIT
#include "Selection.h"

#include <algorithm>
#include <optional>

#include "AsciiCase.h"

namespace korvalin::cli {
namespace {

// The length of the character (a UTF-8 sequence) that starts at `at`.
std::size_t CharacterLength(const std::string& text, std::size_t at) {
  std::size_t length = 1;
  while (at + length < text.size() &&
         (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

// Matches the set that opens at glob[at] ("[") against `c`. Returns where
// the set ends and whether it matched, or nothing when the "[" opens no set
// and stands for itself.
std::optional<std::pair<std::size_t, bool>> MatchSet(const std::string& glob, std::size_t at,
                                                     char c) {
  std::size_t i = at + 1;
  const bool negated = i < glob.size() && (glob[i] == '!' || glob[i] == '^');
  if (negated) ++i;
  bool matched = false;
  bool first = true;
  for (; i < glob.size() && (first || glob[i] != ']'); ++i, first = false) {
    if (i + 2 < glob.size() && glob[i + 1] == '-' && glob[i + 2] != ']') {
      const char low = LowerAscii(glob[i]);
      const char high = LowerAscii(glob[i + 2]);
      matched = matched || (LowerAscii(c) >= low && LowerAscii(c) <= high);
      i += 2;
    } else {
      matched = matched || LowerAscii(glob[i]) == LowerAscii(c);
    }
  }
  if (i >= glob.size()) {
    return std::nullopt;
  }
  return std::pair{i + 1, matched != negated};
}

}  // namespace

bool GlobMatches(const std::string& glob, const std::string& name) {
  // One star at a time is enough to backtrack to: linear in practice, and
  // never worse than glob length times name length.
  std::size_t g = 0;
  std::size_t n = 0;
  std::optional<std::pair<std::size_t, std::size_t>> star;
  while (n < name.size()) {
    if (g < glob.size() && glob[g] == '*') {
      star = std::pair{++g, n};
      continue;
    }
    if (g < glob.size()) {
      if (glob[g] == '?') {
        g += 1;
        n += CharacterLength(name, n);
        continue;
      }
      if (glob[g] == '[') {
        if (const auto set = MatchSet(glob, g, name[n])) {
          if (set->second) {
            g = set->first;
            n += 1;
            continue;
          }
        } else if (name[n] == '[') {
          ++g;
          ++n;
          continue;
        }
      } else if (LowerAscii(glob[g]) == LowerAscii(name[n])) {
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
                     glob.end(), [](char c) { return c == '*'; });
}

bool Selection::Takes(const std::string& name) const {
  const auto matches = [&name](const std::string& glob) { return GlobMatches(glob, name); };
  return (include_.empty() || std::any_of(include_.begin(), include_.end(), matches)) &&
         std::none_of(exclude_.begin(), exclude_.end(), matches);
}

}  // namespace korvalin::cli
