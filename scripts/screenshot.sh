#!/bin/bash
# SPDX-License-Identifier: MIT
# Takes the README's picture of the window: a run through the demo package
# in a real X server with openbox for the title bar, driven through the file
# dialog as a person would. Needs Xvfb, openbox, xdotool and ImageMagick.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png]
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
build=${1:-build}
output=${2:-docs/korvalin-window.png}
source "$(dirname "$0")/lib/xvfb.sh"
source "$(dirname "$0")/lib/korvalin_window.sh"

work=$(mktemp -d)
trap 'stop_started "$work"; rm -rf "$work"' EXIT

start_xvfb "$work" 640x400
start_openbox "$work"
mkdir -p "$work/pkgs" "$work/home"
"$build/tools/korvalin-make-demo" "$work/pkgs/demo.cil"
HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_CACHE_HOME=$work/home XDG_DATA_HOME=$work/home \
  QT_QPA_PLATFORM=xcb start_in_background "$work" "$build/korvalin" 2>/dev/null

main=$(wait_for_main_window)
choose_in_open_dialog "$main" "$work/pkgs/demo.cil"
press_ok "$(wait_for_window '^Korvalin$' "$main")"
sleep 0.3
mkdir -p "$(dirname "$output")"
import -frame -window "$main" "$output"
echo "wrote $output"
