#!/bin/bash
# The window used as a person uses it, in a real X server: press the button,
# type the package's path into the file dialog, read the result box off the
# screen, then look at the files next to the package.
#
#   end_to_end.sh KORVALIN MAKE_DEMO
set -euo pipefail
korvalin=$1
make_demo=$2

for tool in Xvfb xdotool import convert tesseract; do
  command -v "$tool" >/dev/null || { echo "end_to_end: $tool is not installed" >&2; exit 1; }
done
# shellcheck source=../../scripts/lib/xvfb.sh
source "$(dirname "$0")/../../scripts/lib/xvfb.sh"

fail() {
  echo "end_to_end: $*" >&2
  exit 1
}

start_xvfb 1024x768
mkdir -p "$work/pkgs" "$work/home"
"$make_demo" "$work/pkgs/demo.cil"

HOME=$work/home XDG_RUNTIME_DIR=$work/home QT_QPA_PLATFORM=xcb "$korvalin" 2>"$work/korvalin.log" &
korvalin_pids+=($!)

main=$(wait_for_window '^Korvalin$') || fail "the window did not open"
xdotool mousemove --window "$main" 122 44 click 1  # the middle of "Select CIL file..."

dialog=$(wait_for_window '^Vyber soubor s kopií karty$') || fail "the file dialog did not open"
timeout 5 xdotool windowfocus --sync "$dialog" || true
xdotool type --delay 5 "$work/pkgs/demo.cil"
sleep 0.3
xdotool key Return

box=$(wait_for_window '^Korvalin$' "$main") || fail "no result box"
sleep 0.3
import -window "$box" "$work/box.png"
convert "$work/box.png" -resize 400% -colorspace Gray "$work/box-large.png"
text=$(tesseract "$work/box-large.png" - 2>/dev/null) || fail "could not read the box"
grep -qx 'Done. 3 files.' <<<"$text" || fail "the result box says: $text"
timeout 5 xdotool windowfocus --sync "$box" || true
xdotool key Return
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Korvalin$' | grep -qx "$box" || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Korvalin$' | grep -qx "$box" && fail "OK did not close the box"

[[ $(cat "$work/pkgs/read me.txt") == "Three clips extracted from the demo package." ]] ||
  fail "read me.txt was not written right"
grep -q '<polygon' "$work/pkgs/star.svg" || fail "star.svg was not written right"
grep -q '<circle' "$work/pkgs/circle.svg" || fail "circle.svg was not written right"
[[ $(ls "$work/pkgs" | wc -l) == 4 ]] || fail "unexpected files: $(ls "$work/pkgs")"
echo "end_to_end: the window extracted the package and reported it"
