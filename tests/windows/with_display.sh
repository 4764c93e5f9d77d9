#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs a command in a private X server with openbox, for Windows programs
# under wine that need a display to make windows on.
#
#   with_display.sh COMMAND [ARG...]
set -euo pipefail
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine.sh
source "$(dirname "$0")/../../scripts/lib/wine.sh"
state=$(mktemp -d)
cleanup() {
  wine_stop "$state"
  rm -rf "$state"
}
trap cleanup EXIT
wine_start_display "$state" 1024x768
"$@"
