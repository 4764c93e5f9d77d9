// SPDX-License-Identifier: MIT
#include "SpeedTable.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace korvalin::bench {
namespace {

// Sorts its own copy; with an even count it averages the middle two, so {3, 1, 4, 2} gives 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// snprintf truncates anything beyond the 64-byte buffer.
std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Three decimals below 10 s, one above: 2.34567 gives "2.346 s", 12.34 gives "12.3 s".
std::string Seconds(double seconds) { return Format(seconds < 10 ? "%.3f s" : "%.1f s", seconds); }

// 3.456 gives "3.46x"; 12.6 gives "13x".
std::string Ratio(double ratio) { return Format(ratio < 10 ? "%.2fx" : "%.0fx", ratio); }

}  // namespace

std::string TableHeader() {
  return "| workload | korvalin-cli | reference | ratio (median) | lowest | highest | "
         "korvalin-cli peak RSS | target |\n"
         "|---|---|---|---|---|---|---|---|\n";
}

std::string TableRow(const RowText& text, const PairedResult& result) {
  const std::string reference = text.reference + ": " + Seconds(Median(result.referenceSeconds));
  const std::string rss = Format("%.1f MiB", static_cast<double>(result.korvalinPeakKiB) / 1024);
  std::string ours, ratio, lowest, highest;
  if (result.korvalinTimedOut) {
    // Stopped at the limit: all that is known is a lower bound.
    ours = "over " + Seconds(result.stoppedAfterSeconds) + " (stopped)";
    // The ratio is a lower bound too: stopped after 30 s against a 0.5 s reference median gives
    // "over 60x".
    ratio = "over " + Ratio(result.stoppedAfterSeconds / Median(result.referenceSeconds));
    lowest = "-";
    highest = "-";
  } else {
    ours = Seconds(Median(result.korvalinSeconds));
    ratio = Ratio(Median(result.ratios));
    // Needs at least one completed pair, so that ratios is not empty.
    lowest = Ratio(*std::min_element(result.ratios.begin(), result.ratios.end()));
    highest = Ratio(*std::max_element(result.ratios.begin(), result.ratios.end()));
  }
  return "| " + text.workload + " | " + ours + " | " + reference + " | " + ratio + " | " + lowest +
         " | " + highest + " | " + rss + " | " + text.target + " |\n";
}

std::string WithThousands(std::size_t number) {
  const std::string digits = std::to_string(number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit that leaves a multiple of three digits after it: 16384 gets
    // one before the "3", giving "16,384".
    if (i > 0 && (digits.size() - i) % 3 == 0) {
      grouped += ',';
    }
    grouped += digits[i];
  }
  return grouped;
}

std::string Mebibytes(double bytes) {
  // Divides by 2^20, so 1,572,864 bytes gives "1.5 MiB".
  const double mebibytes = bytes / (1 << 20);
  return Format(mebibytes < 10 ? "%.1f MiB" : "%.0f MiB", mebibytes);
}

std::string Megabytes(double bytes) {
  // 118,000,000 bytes gives "118 MB".
  const double megabytes = bytes / 1e6;
  return Format(megabytes < 10 ? "%.1f MB" : "%.0f MB", megabytes);
}

}  // namespace korvalin::bench
