// SPDX-License-Identifier: MIT
// korvalin-thumbnailer: a PNG thumbnail of a clip-gallery package or of a
// WMF or EMF picture, for file managers (see korvalin-thumbnailer(1)).
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "DrawThumbnail.h"
#include "OffscreenQt.h"
#include "QuietStandardError.h"
#include "ThumbnailArguments.h"

int main(int argc, char** argv) {
  using namespace korvalin::thumbnailer;
  const ArgumentsOutcome outcome = ParseThumbnailArguments(argc, argv);
  if (!outcome.thumbnail) {
    std::fputs(outcome.message.c_str(), outcome.exitStatus == 0 ? stdout : stderr);
    return outcome.exitStatus;
  }
  PrepareOffscreenQt();
  const QGuiApplication application(argc, argv);
  LimitImageMemory();
  std::optional<std::string> failure;
  {
    const QuietStandardError quiet;
    failure = DrawThumbnail(*outcome.thumbnail);
  }
  if (failure) {
    std::fprintf(stderr, "korvalin-thumbnailer: %s\n", failure->c_str());
    return 1;
  }
  return 0;
}
