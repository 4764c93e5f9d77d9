// SPDX-License-Identifier: MIT
// For the Windows tests only.
#pragma once

#include <filesystem>

namespace korvalin::testing {

// The short name Windows gives `file` ("MY_I~PUD.WMF" for "my important
// document.wmf"); empty where the file system gives it none. A test that
// needs one skips without it, and makes sure that the name does open the
// file, lest it pass without having been put to the test.
std::filesystem::path ShortNameOf(const std::filesystem::path& file);

}  // namespace korvalin::testing
