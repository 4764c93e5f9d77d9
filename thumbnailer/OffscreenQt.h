// SPDX-License-Identifier: MIT
#pragma once

namespace korvalin::thumbnailer {

// What must be settled before QGuiApplication exists, so that the
// thumbnailer runs where a file manager starts it (often in a sandbox with
// no display, no session bus and no writable home) and leaves nothing
// behind: Qt's offscreen platform, no desktop settings, no session bus, and
// Qt's messages kept off standard error, which carries one line of reason.
void PrepareOffscreenQt();

// After QGuiApplication: no image that Qt decodes, inside a drawing or not,
// may take more memory than ThumbnailLimits.h allows.
void LimitImageMemory();

}  // namespace korvalin::thumbnailer
