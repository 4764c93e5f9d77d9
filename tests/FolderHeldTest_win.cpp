// SPDX-License-Identifier: MIT
// While a run writes into a folder, the folder stays where it is, so that
// its path cannot be made to lead elsewhere halfway: moving it fails, and
// the later files go into it. Once the run is over, it moves again.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "ErrorOf.h"
#include "ExtractEmbeddedFiles.h"
#include "Meddler.h"
#include "PackageBuilder.h"
#include "TempFolder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::FilesIn;
using testing::TempFolder;

class FolderHeldTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FolderHeldTest, FolderCannotMoveDuringARun) {
  const TempFolder root;
  const fs::path out = root / "out";
  fs::create_directory(out);
  PackageBuilder package;
  for (int i = 0; i < 20; ++i) {
    package.Record(u"clip" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".png",
                   "record " + std::to_string(i));
  }
  package.WriteTo(root / "package.cil");

  bool movedDuringRun = false;
  testing::Meddler progress(
      [&] { movedDuringRun = ::MoveFileW(out.c_str(), (root / "moved").c_str()) != 0; });
  ExtractOptions options;
  options.outputFolder = out;
  options.threads = GetParam();
  EXPECT_EQ(ErrorOf([&] { ExtractEmbeddedFiles(root / "package.cil", progress, options); }),
            "(no error)");

  EXPECT_FALSE(movedDuringRun);
  EXPECT_EQ(FilesIn(out).size(), 20u);
  EXPECT_NE(::MoveFileW(out.c_str(), (root / "after").c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Threads, FolderHeldTest, ::testing::Values(1u, 2u));

}  // namespace
}  // namespace korvalin
