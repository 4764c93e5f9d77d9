#!/bin/bash
# Takes the README's picture of the window: a run through the demo package
# in a real X server, with a window manager for the title bar when openbox is
# installed. Needs Xvfb, xdotool and ImageMagick.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png]
set -euo pipefail
build=${1:-build}
output=${2:-docs/korvalin-window.png}
# shellcheck source=lib/xvfb.sh
source "$(dirname "$0")/lib/xvfb.sh"

start_xvfb 640x400
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  korvalin_pids+=($!)
  sleep 0.5
fi

mkdir -p "$work/pkgs" "$work/home"
"$build/tools/korvalin-make-demo" "$work/pkgs/demo.cil"
HOME=$work/home XDG_RUNTIME_DIR=$work/home "$build/korvalin" 2>/dev/null &
korvalin_pids+=($!)

focus() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

main=$(wait_for_window '^Korvalin$')
xdotool mousemove --window "$main" 122 44 click 1
focus "$(wait_for_window '^Vyber soubor s kopií karty$')"
xdotool type --delay 5 "$work/pkgs/demo.cil"
sleep 0.3
xdotool key Return
box=$(wait_for_window '^Korvalin$' "$main")
sleep 0.3
focus "$box"
xdotool key Return
sleep 0.5
mkdir -p "$(dirname "$output")"
import -frame -window "$main" "$output"
echo "wrote $output"
