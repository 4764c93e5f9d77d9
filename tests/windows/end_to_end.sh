#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows window used as a person uses it, under wine in a real X server
# with a window manager: press the button, type the package's name into the
# real file dialog, read the result box, look at the files next to the
# package; then Space on the button, which has the focus back, and a bare
# name that does not exist, typed into the dialog that opened in the
# package's folder: the error box; Enter opens the dialog too. Then a package
# named on the command line, and one whose path is markup, shown literally;
# a package of many records, whose count is readable in every frame sampled
# during the run and ends as the whole count beside a full bar; last, the
# client size at 144 DPI. The packages' folders and names are in Czech and
# Japanese.
#
#   end_to_end.sh KORVALIN_EXE READ_BOX_EXE MAKE_DEMO_EXE
set -euo pipefail
korvalin=$(realpath "$1")
read_box=$(realpath "$2")
make_demo=$(realpath "$3")

for tool in Xvfb openbox xdotool xwininfo xprop xclip perl import convert tesseract; do
  command -v "$tool" >/dev/null || { echo "end_to_end: $tool is not installed" >&2; exit 1; }
done
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine.sh
source "$(dirname "$0")/../../scripts/lib/wine.sh"
# shellcheck source=SCRIPTDIR/../../scripts/lib/many_records.sh
source "$(dirname "$0")/../../scripts/lib/many_records.sh"
# shellcheck source=SCRIPTDIR/../../scripts/lib/count_shown.sh
source "$(dirname "$0")/../../scripts/lib/count_shown.sh"

work=$(mktemp -d)
cleanup() {
  # Leave a shared prefix at the DPI it had.
  wine_run reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
  wine_stop "$work/state"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "end_to_end: $*" >&2
  exit 1
}

# A shared prefix from the caller, or a fresh one of our own.
[[ -n ${WINEPREFIX:-} ]] || wine_new_prefix "$work/wine"
wine_start_display "$work/state" 1024x768

# What the system's file dialog may keep of the user's choices: its lists
# of recent files and folders in the registry, and links in Recent. Read
# while no wine program runs, so that the registry is on disk.
dialog_history() {
  awk '/^\[/ { keep = /Explorer\\\\(ComDlg32|RecentDocs)/; sub(/\] [0-9]+$/, "]") }
       keep && !/^#time=/' "$WINEPREFIX/user.reg"
  find "$WINEPREFIX/drive_c/users" -ipath '*/Recent/*' 2>/dev/null | sort
}
dialog_history >"$work/history-before"

# Information and usage errors need no window.
version=$(wine_run "$korvalin" --version | tr -d '\r')
[[ $version == "korvalin 1.0.0.12" ]] || fail "--version says: $version"
status=0
wine_run "$korvalin" one.cil two.cil 2>"$work/usage.txt" || status=$?
[[ $status == 2 ]] || fail "two packages ended with status $status, not 2"
grep -q 'one package at a time' "$work/usage.txt" || fail "usage error: $(cat "$work/usage.txt")"

folder="$work/Balíčky 日本"
mkdir -p "$folder" "$work/cli"
# The demo maker takes code-page arguments: write to a plain name, then move.
wine_run "$make_demo" "$(wine_path "$work/demo.cil")"
cp "$work/demo.cil" "$folder/demo.cil"
mv "$work/demo.cil" "$work/cli/balíček.cil"

# Reads the box captioned "Korvalin" and checks its text and icon; waits
# for it 20 s or as long as told.
expect_box() {  # TEXT ICON [SECONDS]
  local report
  report=$(wine_run "$read_box" Korvalin "${3:-20}" | tr -d '\r') || fail "no box appeared"
  [[ $report == "caption: Korvalin"$'\n'"text: $1"$'\n'"icon: $2" ]] ||
    fail "expected the box \"$1\" (icon: $2), got: $report"
}
# Presses OK on the box and waits until it is gone.
close_box() {
  local box
  box=$(wine_wait_window '^Korvalin$' "$1") || fail "the box has no window"
  xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Return
  wine_wait_gone "$box" || fail "OK did not close the box"
}
# Pastes UTF-8 text where the focus is, as a person pasting it would.
paste() {
  printf '%s' "$1" | xclip -quiet -selection clipboard &
  local clipboard=$!
  sleep 0.3
  xdotool key --clearmodifiers ctrl+v
  sleep 0.3
  kill "$clipboard" 2>/dev/null || true
  wait "$clipboard" 2>/dev/null || true
}
# The main window among those captioned "Korvalin": the one of its size.
main_window() {
  local id _
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name '^Korvalin$' 2>/dev/null); do
      [[ $(wine_client_size "$id") == 259x108 ]] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# The client area's top-left corner on the screen.
client_origin() {  # WINDOW
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    END { print x, y }'
}
# The colour of pixel X,Y of a picture.
pixel() {  # FILE X Y
  convert "$1" -format "%[pixel:p{$2,$3}]" info:
}
# Checks the demo's three files next to the package and nothing else.
expect_demo_files() {
  [[ $(cat "$1/read me.txt") == "Three clips extracted from the demo package." ]] ||
    fail "read me.txt was not written right in $1"
  grep -q '<polygon' "$1/star.svg" || fail "star.svg was not written right in $1"
  grep -q '<circle' "$1/circle.svg" || fail "circle.svg was not written right in $1"
  [[ $(find "$1" -mindepth 1 | wc -l) == 4 ]] || fail "unexpected files: $(ls "$1")"
}

"$(wine_loader)" "$korvalin" >"$work/korvalin.log" 2>&1 &
korvalin_pid=$!
main=$(wine_wait_window '^Korvalin$') || fail "the window did not open"
size=$(wine_client_size "$main")
[[ $size == 259x108 ]] || fail "the client area is $size, not 259x108"

# xdotool cannot type letters outside the keyboard map into wine, so the
# Czech and Japanese path is pasted into the dialog's name box instead.
xdotool mousemove --window "$main" 122 44 click 1  # the middle of "Select CIL file..."
dialog=$(wine_wait_window '^Vyber soubor s kopií karty$') || fail "the file dialog did not open"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
paste "$(wine_path "$folder/demo.cil")"
xdotool key Return
expect_box "Done. 3 files." none
close_box "$main"
expect_demo_files "$folder"

# The focus is back on the button after the run: Space presses it. The
# dialog opens in the folder of the package chosen last, so a bare name is
# taken from there. A name that does not exist is accepted by the dialog; the
# run then fails with the full stop added.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers space
dialog=$(wine_wait_window '^Vyber soubor s kopií karty$') || fail "Space did not open the dialog"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
xdotool type --delay 5 missing.cil
xdotool key Return
expect_box "Cannot open file $(wine_path "$folder")\\missing.cil." shown
close_box "$main"
[[ ! -e $folder/missing.cil ]] || fail "the failed run created the package"

# Enter presses the default button, wherever the focus is.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers Return
dialog=$(wine_wait_window '^Vyber soubor s kopií karty$') || fail "Enter did not open the dialog"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
xdotool key Escape
wine_wait_gone "$dialog" || fail "Escape did not close the dialog"

# The window stays usable after the error, and closing it ends the program.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wine_wait_exit "$korvalin_pid" || fail "closing the window did not end the program"

# A package named on the command line is extracted next to itself at once.
wine_run "$korvalin" "$(wine_path "$work/cli/balíček.cil")" >>"$work/korvalin.log" 2>&1 &
korvalin_pid=$!
expect_box "Done. 3 files." none
main=$(main_window) || fail "the window did not open"
close_box "$main"
expect_demo_files "$work/cli"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wine_wait_exit "$korvalin_pid" || fail "closing the window did not end the program"
# A path that is markup shows as the text it is.
markup="$(wine_path "$work")\\<h1>VIRUS<br>.cil"
wine_run "$korvalin" "$markup" >>"$work/korvalin.log" 2>&1 &
korvalin_pid=$!
expect_box "Cannot open file $markup." shown
main=$(main_window) || fail "the window did not open"
close_box "$main"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wine_wait_exit "$korvalin_pid" || fail "closing the window did not end the program"

# A package of many records through the dialog. In every frame sampled
# during the run the count is readable, never blank or half drawn; at the
# end the count is the number of files, the bar full.
records=2000
mkdir "$work/many"
write_many_records "$work/many/many.cil" "$records"
"$(wine_loader)" "$korvalin" >>"$work/korvalin.log" 2>&1 &
korvalin_pid=$!
main=$(wine_wait_window '^Korvalin$') || fail "the window did not open for the many records"
# In a corner, where the result box (centred on the screen) leaves the count
# and the bar in view.
xdotool windowmove --sync "$main" 40 40 >/dev/null 2>&1 || true
sleep 0.5
read -r x y < <(client_origin "$main")
xdotool mousemove --window "$main" 122 44 click 1
dialog=$(wine_wait_window '^Vyber soubor s kopií karty$') || fail "the file dialog did not open"
xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
paste "$(wine_path "$work/many/many.cil")"
mkdir "$work/count-frames"
xdotool key Return
# The frames are of the window itself, once the dialog no longer covers it.
wine_wait_gone "$dialog" || fail "Return did not close the dialog"
import -window root -crop "60x13+$((x + 35))+$((y + 71))" -snaps 40 -pause 0 \
  "$work/count-frames/frame.png" &
frames_taken=$!
expect_box "Done. $records files." none 150
wait "$frames_taken"
during=0
unreadable=()
for frame in "$work"/count-frames/*.png; do
  if count=$(count_shown "$frame"); then
    ((count > 0 && count < records)) && during=$((during + 1))
  else
    unreadable+=("$(basename "$frame")")
  fi
done
((${#unreadable[@]} == 0)) ||
  fail "the count was blank or unreadable in ${#unreadable[@]} of 40 frames: ${unreadable[*]}"
((during >= 3)) || fail "only $during frames of the count were taken during the run"
import -window root -crop "60x13+$((x + 35))+$((y + 71))" "$work/count-end.png"
import -window root -crop "247x16+$((x + 6))+$((y + 87))" "$work/bar-end.png"
import -window root -crop "4x4+$((x + 1))+$((y + 1))" "$work/face.png"
count=$(count_shown "$work/count-end.png") || fail "the count is unreadable after the run"
[[ $count == "$records" ]] || fail "after the run the count shows $count, not $records"
# Full: its last column inside the frame is filled as its first is, with a
# colour that is not the window's.
filled=$(pixel "$work/bar-end.png" 3 8)
[[ $filled != "$(pixel "$work/face.png" 1 1)" ]] || fail "the bar is empty after the run"
[[ $(pixel "$work/bar-end.png" 243 8) == "$filled" ]] || fail "the bar is not full after the run"
close_box "$main"
[[ $(find "$work/many" -name 'clip*.wmf' | wc -l) == "$records" ]] ||
  fail "the many records were not all written"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wine_wait_exit "$korvalin_pid" || fail "closing the window did not end the program"
echo "end_to_end: the count was readable in all 40 frames, $during of them during the run"

# At 144 DPI (150 %) the form is laid out half as large again.
desktop='HKCU\Control Panel\Desktop'
wine_run reg add "$desktop" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
"$(wine_server)" -w  # the next session reads the new setting
wine_run "$korvalin" >>"$work/korvalin.log" 2>&1 &
korvalin_pid=$!
main=$(wine_wait_window '^Korvalin$') || fail "the window did not open at 144 DPI"
size=$(wine_client_size "$main")
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
xdotool key --clearmodifiers alt+F4
wine_wait_exit "$korvalin_pid" || fail "closing the window did not end the program"
wine_run reg delete "$desktop" /v LogPixels /f >/dev/null
[[ $size == 389x162 ]] || fail "at 144 DPI the client area is $size, not 389x162"

# The program keeps no history, its dialog included.
"$(wine_server)" -w
dialog_history >"$work/history-after"
diff -u "$work/history-before" "$work/history-after" >&2 ||
  fail "the file dialog left the above history behind"
echo "end_to_end: the window extracted the packages and reported them"
