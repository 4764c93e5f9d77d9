#!/bin/bash
# SPDX-License-Identifier: MIT
# Takes the README's picture of the Windows window: korvalin.exe under wine
# in Xvfb with openbox, after a run through the demo package named on its
# command line. Needs wine, Xvfb, openbox, xdotool, xwininfo and ImageMagick.
#
#   scripts/screenshot-windows.sh [BUILD_DIR] [OUTPUT.png]
#   (BUILD_DIR: build-windows, the cross build of scripts/windows-check.sh)
set -euo pipefail
build=$(realpath "${1:-build-windows}")
output=${2:-docs/korvalin-window-windows.png}
# shellcheck source=SCRIPTDIR/lib/wine.sh
source "$(dirname "$0")/lib/wine.sh"

work=$(mktemp -d)
cleanup() {
  wine_stop "$work/state"
  rm -rf "$work"
}
trap cleanup EXIT

[[ -n ${WINEPREFIX:-} ]] || wine_new_prefix "$build/wine"
wine_start_display "$work/state" 640x400
mkdir -p "$work/pkgs"
wine_run "$build/tools/korvalin-make-demo.exe" "$(wine_path "$work/pkgs/demo.cil")"
wine_run "$build/korvalin.exe" "$(wine_path "$work/pkgs/demo.cil")" >/dev/null 2>&1 &

# The result box comes up over the window; OK on it, then the picture.
main=
for _ in $(seq 200); do
  for window in $(xdotool search --onlyvisible --name '^Korvalin$' 2>/dev/null); do
    if [[ $(wine_client_size "$window") == 259x108 ]]; then
      main=$window
    elif [[ -f $work/pkgs/star.svg ]]; then
      xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
      xdotool key --clearmodifiers Return
      wine_wait_gone "$window"
      box_closed=1
    fi
  done
  [[ -n $main && -n ${box_closed:-} ]] && break
  sleep 0.1
done
[[ -n $main && -n ${box_closed:-} ]] || { echo "the run did not finish" >&2; exit 1; }
sleep 0.5
mkdir -p "$(dirname "$output")"
import -frame -window "$main" "$output"
echo "wrote $output"
