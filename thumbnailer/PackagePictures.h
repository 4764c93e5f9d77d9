// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "PackageFile.h"
#include "Picture.h"

namespace korvalin::thumbnailer {

// Passes the package's picture records, in the order a run meets them, to
// `take` until it returns false. Looks at the first kRecordsLooked records
// whose markers lie in the first kScannedBytes only; a picture larger than
// its limit is passed over unread, and the search ends at a record that
// runs past the end of the package. Throws ExtractError when the package
// cannot be read.
void ForEachPackagePicture(const PackageFile& package, const std::function<bool(Picture)>& take);

}  // namespace korvalin::thumbnailer
