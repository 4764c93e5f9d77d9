// SPDX-License-Identifier: MIT
#pragma once

namespace korvalin {

// What happens when an output file of the same name exists already.
enum class OnConflict {
  overwrite,  // replace it
  skip,       // keep it and leave the record out
  rename,     // keep it and write the record as "name (1).ext", "name (2).ext", ...
};

}  // namespace korvalin
