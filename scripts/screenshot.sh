#!/bin/bash
# Takes the README's picture of the window: a run through the demo package
# in a real X server, with a window manager for the title bar when openbox is
# installed. Needs Xvfb, xdotool and ImageMagick.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUTPUT.png]
set -euo pipefail
build=${1:-build}
output=${2:-docs/korvalin-window.png}

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 640x400x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
if command -v openbox >/dev/null; then
  openbox >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
fi

mkdir -p "$work/pkgs" "$work/home"
"$build/tools/korvalin-make-demo" "$work/pkgs/demo.cil"
HOME=$work/home XDG_RUNTIME_DIR=$work/home "$build/korvalin" 2>/dev/null &
pids+=($!)

window_named() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -v -x "${2:-none}" | head -1 | grep . &&
      return 0
    sleep 0.1
  done
  return 1
}

main=$(window_named '^Korvalin$')
xdotool mousemove --window "$main" 122 44 click 1
dialog=$(window_named '^Vyber soubor s kopií karty$')
xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
xdotool type --delay 5 "$work/pkgs/demo.cil"
sleep 0.3
xdotool key Return
box=$(window_named '^Korvalin$' "$main")
sleep 0.3
xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key Return
sleep 0.5
mkdir -p "$(dirname "$output")"
import -frame -window "$main" "$output"
echo "wrote $output"
