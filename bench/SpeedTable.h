// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "PairedRuns.h"

namespace korvalin::bench {

struct RowText {
  std::string workload;
  std::string reference;  // what the reference is, e.g. "`tar -xf`"
  std::string target;
};

// The table in the README's format: a header, then one line per row.
std::string TableHeader();
std::string TableRow(const RowText& text, const PairedResult& result);

// "16,384"
std::string WithThousands(std::size_t number);
// "118 MB", "0.5 MB"
std::string Megabytes(double bytes);
// "512 MiB", "0.3 MiB"
std::string Mebibytes(double bytes);

}  // namespace korvalin::bench
