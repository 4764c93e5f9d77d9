#!/bin/bash
# SPDX-License-Identifier: MIT
# The window as a person meets it, in a real X server with a real window
# manager (openbox) and a scratch home: the real file dialog, a package of
# 20,000 records with the count readable throughout, the dialog opening in
# the last package's folder, the keyboard back on the button after a run,
# the error box for a typed name that does not exist, markup shown as
# text, a system folder refused, maximising and restoring, the boxes'
# captions, a package named on the command line, with and without a session
# bus, and nothing left behind in the home folders. Geometry is read
# exactly from the X server (each widget a native window); the boxes' texts
# by OCR; a caption is whole when its text in the title bar is
# as wide as in the maximised window's.
#
#   end_to_end.sh KORVALIN MAKE_DEMO MANY_RECORDS VERSION
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
korvalin=$1
make_demo=$2
many_records=$3
version=$4
# Enough records that a dialog left watching the output folder shows (kept
# alive, it made 6,000 records take 22 s instead of 1 s), and for a run long
# enough to watch the count during it.
records=20000

for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import convert tesseract \
  dbus-daemon dbus-launch; do
  command -v "$tool" >/dev/null || { echo "end_to_end: $tool is not installed" >&2; exit 1; }
done
lib=$(dirname "$0")/../../scripts/lib
# shellcheck source=../../scripts/lib/xvfb.sh
source "$lib/xvfb.sh"
# shellcheck source=../../scripts/lib/korvalin_window.sh
source "$lib/korvalin_window.sh"
# shellcheck source=../../scripts/lib/count_shown.sh
source "$lib/count_shown.sh"

work=$(mktemp -d)
trap 'stop_started "$work"; rm -rf "$work"' EXIT

fail() {
  echo "end_to_end: $*" >&2
  exit 1
}

expect_equal() {  # WHAT ACTUAL EXPECTED
  [[ $2 == "$3" ]] || fail "$1: got '$2', expected '$3'"
}

# --version and --help need no display.
expect_equal "korvalin --version without a display" "$(env -u DISPLAY "$korvalin" --version)" \
  "korvalin $version"
help=$(env -u DISPLAY "$korvalin" --help)
grep -qx 'Usage: korvalin \[options\] \[PACKAGE\]' <<<"$help" ||
  fail "korvalin --help without a display printed no usage: $help"

start_xvfb "$work" 1024x768
start_openbox "$work"

home=$work/home
xdg=$work/xdg
mkdir -p "$home" "$xdg/config" "$xdg/data" "$xdg/cache" "$xdg/state" "$xdg/runtime" "$work/pkgs"
chmod 700 "$xdg/runtime"

# Starts the program as a person's session would, from the scratch home. The
# session says GNOME: there Qt would start GTK (with Qt's GTK theme
# installed), which writes into the home folders. It has no session bus
# unless session_bus holds one's address: then a bus library would start
# one of its own (dbus-launch is installed), which the program must not.
# Each component is a window of its own, for its geometry, unless
# alien_widgets is set.
session_bus=
start_korvalin() {
  HOME=$home XDG_CONFIG_HOME=$xdg/config XDG_DATA_HOME=$xdg/data XDG_CACHE_HOME=$xdg/cache \
    XDG_STATE_HOME=$xdg/state XDG_RUNTIME_DIR=$xdg/runtime XDG_CURRENT_DESKTOP=GNOME \
    QT_QPA_PLATFORM=xcb QT_USE_NATIVE_WINDOWS=1 \
    start_in_background "$work" env -C "$home" -u DBUS_SESSION_BUS_ADDRESS \
    ${alien_widgets:+-u QT_USE_NATIVE_WINDOWS} ${session_bus:+DBUS_SESSION_BUS_ADDRESS=$session_bus} \
    "$korvalin" "$@" 2>>"$work/korvalin.log"
}

# Prints the ids of bus daemons started for the scratch home: one started
# for the program would have its environment.
bus_daemons_of_home() {
  local pid
  for pid in $(pgrep -x dbus-daemon); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "HOME=$home" && echo "$pid"
  done
  return 0
}

# Closes the program's window and waits until the program has ended.
close_korvalin() {  # MAIN
  local pid
  wmctrl -i -c "$1"
  wait_until_gone "$1" || fail "the window did not close"
  pid=$(last_started "$work")
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "the program did not end with its window"
  return 0
}

expect_caption_whole() {  # WINDOW WHAT
  local shown
  shown=$(title_text_width "$1")
  ((shown == whole_caption_width)) ||
    fail "$2: the caption is $shown pixels wide, whole it is $whole_caption_width"
}

expect_layout() {  # MAIN WIDTH HEIGHT
  local children
  children=$(child_geometries "$1")
  for expected in "89x25+78+32" "$(($2 - 12))x16+6+$(($3 - 21))"; do
    grep -qx "$expected" <<<"$children" || fail "no child at $expected in a $2x$3 window: $children"
  done
  grep -q "x13+6+$(($3 - 37))\$" <<<"$children" || fail "\"Files:\" is not at 6,$(($3 - 37))"
  grep -q "x13+35+$(($3 - 37))\$" <<<"$children" || fail "the count is not at 35,$(($3 - 37))"
}

start_korvalin
pid=$(last_started "$work")
main=$(wait_for_main_window) || fail "the window did not open"
sleep 0.5

# The program's icon on the window, from inside the program.
[[ $(xprop -id "$main" _NET_WM_ICON) == '_NET_WM_ICON(CARDINAL) = '* ]] || fail "the window has no icon"

# Opens with the form's client size and layout, its frame centred.
read -r x y width height < <(client_geometry "$main")
read -r left right top bottom < <(frame_extents "$main")
expect_equal "client size" "${width}x${height}" "259x108"
expect_layout "$main" 259 108
frame_centre_x=$(((x - left) * 2 + width + left + right))
frame_centre_y=$(((y - top) * 2 + height + top + bottom))
((frame_centre_x >= 1023 && frame_centre_x <= 1025 && frame_centre_y >= 767 && frame_centre_y <= 769)) ||
  fail "the frame is not centred: its centre is at ($frame_centre_x/2, $frame_centre_y/2)"
# The caption's width in a title bar as wide as the screen, where it is whole.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
sleep 0.5
whole_caption_width=$(title_text_width "$main")
((whole_caption_width > 20)) || fail "no caption found in the title bar"
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
sleep 0.5
expect_caption_whole "$main" "the window"

# A typed name that does not exist: the dialog takes it, the run fails.
choose_in_open_dialog "$main" "$work/pkgs/missing.cil" || fail "the dialog refused a new name"
box=$(wait_for_box "$main" 15) || fail "no error box for a missing package"
# The scratch folder's random name does not read back reliably, nor does the
# error icon before the text.
text=$(box_text "$box")
[[ $text =~ Cannot\ open\ file\ /.*/pkgs/missing\.cil\.$ ]] || fail "the error box says: $text"
expect_caption_whole "$box" "the error box"
press_ok "$box" || fail "OK did not close the error box"

# Markup in a name is shown as it is, not as a heading in red.
choose_in_open_dialog "$main" "$work/pkgs/<h1><font color=red>BIG.cil" ||
  fail "the dialog refused a name with markup"
box=$(wait_for_box "$main" 15) || fail "no error box for a name with markup"
text=$(box_text "$box")
# The text wraps before "color": its first line ends in the name's first tags.
[[ $text == *'/pkgs/<h1><font' ]] || fail "the markup in a name did not show as text: $text"
press_ok "$box" || fail "OK did not close the error box"

# Maximised through the window manager: the client grows, the bar stretches,
# labels and bar keep to the bottom edge. Restored: the form's size again.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
for _ in $(seq 50); do
  read -r _ _ width height < <(client_geometry "$main")
  ((width > 259 && height > 108)) && break
  sleep 0.1
done
((width > 259 && height > 108)) || fail "maximising left the window at ${width}x${height}"
sleep 0.3
expect_layout "$main" "$width" "$height"
wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
for _ in $(seq 50); do
  read -r _ _ width height < <(client_geometry "$main")
  [[ ${width}x${height} == 259x108 ]] && break
  sleep 0.1
done
expect_equal "size after restoring" "${width}x${height}" "259x108"
sleep 0.3
expect_layout "$main" 259 108

# Dragging the frame's bottom-right grip or its right edge does not resize it
# (openbox resizes a window that allows it with either).
read -r x y width height < <(client_geometry "$main")
drag_pointer "$((x + width - 2))" "$((y + height + 3))" 120 90
sleep 0.3
read -r _ _ width height < <(client_geometry "$main")
expect_equal "size after dragging the grip" "${width}x${height}" "259x108"
drag_pointer "$((x + width))" "$((y + height / 2))" 100 0
sleep 0.3
read -r _ _ width height < <(client_geometry "$main")
expect_equal "size after dragging the edge" "${width}x${height}" "259x108"

wmctrl -i -c "$main"
wait_until_gone "$main" || fail "the window did not close"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end with its window"

# The runs, the keyboard and the dialog in a window drawn as by default:
# its components drawn into it, not each a window of its own (as above, to
# read their geometry), which hid the count's blinking.
alien_widgets=1 start_korvalin
pid=$(last_started "$work")
main=$(wait_for_main_window) || fail "the window did not open a second time"
sleep 0.5

# A package of many records through the real dialog. The bound catches a run
# that the dialog slows down tenfold or more, nothing finer. During the run
# the count is readable in every frame sampled, never blank or half drawn.
"$many_records" "$work/pkgs/many.cil" "$records"
started=$SECONDS
# The window goes to a corner first, where the result box (centred on the
# screen) leaves the count in view: the frames can go on after the run.
wmctrl -i -r "$main" -e 0,40,40,-1,-1
sleep 0.5
read -r x y _ _ < <(client_geometry "$main")
mkdir "$work/count-frames"
choose_in_open_dialog "$main" "$work/pkgs/many.cil" || fail "the dialog did not take the path"
import -window root -crop "60x13+$((x + 35))+$((y + 71))" -snaps 40 -pause 0 \
  "$work/count-frames/frame.png" &
frames_taken=$!
box=$(wait_for_box "$main" 20) || fail "no box 20 s after choosing $records records"
echo "end_to_end: $records records through the dialog in about $((SECONDS - started)) s"
wait "$frames_taken"
during=0
unreadable=()
for frame in "$work"/count-frames/*.png; do
  if count=$(count_shown "$frame"); then
    ((count < records)) && during=$((during + 1))
  else
    unreadable+=("$(basename "$frame")")
  fi
done
((${#unreadable[@]} == 0)) ||
  fail "the count was blank or unreadable in ${#unreadable[@]} of 40 frames: ${unreadable[*]}"
((during >= 3)) || fail "only $during frames of the count were taken during the run"
echo "end_to_end: the count was readable in all 40 frames, $during of them during the run"
shown=$(popups_shown "$pid")
[[ -z $shown ]] || fail "a popup stays on screen after the run: $shown"
expect_equal "result box" "$(box_text "$box")" "Done. $records files."
expect_caption_whole "$box" "the result box"
press_ok "$box" || fail "OK did not close the result box"
written=$(find "$work/pkgs" -name 'clip*.wmf' | wc -l)
expect_equal "files written" "$written" "$records"
expect_equal "clip09999.wmf" "$(cat "$work/pkgs/clip09999.wmf")" "clip09999.wmf"

# The keyboard is back on the button after the run, and the focus shows:
# the button looks different once Tab has moved the focus on to the bar.
# Space on the button opens the dialog.
focus_window "$main" || true
read -r x y _ _ < <(client_geometry "$main")
import -window root -crop "89x25+$((x + 78))+$((y + 32))" +repage "$work/button-focused.png"
xdotool key Tab
sleep 0.3
import -window root -crop "89x25+$((x + 78))+$((y + 32))" +repage "$work/button-unfocused.png"
[[ $(compare -metric AE "$work/button-focused.png" "$work/button-unfocused.png" null: 2>&1) != 0 ]] ||
  fail "the button looks the same with and without the keyboard focus"
xdotool key shift+Tab
sleep 0.2
xdotool key space
dialog=$(wait_for_window "^$(open_dialog_title)\$") || fail "Space after a run did not open the dialog"
focus_window "$dialog" || true
xdotool key Escape
wait_until_gone "$dialog" || fail "Escape did not close the dialog"

# The dialog opens in the folder of the package chosen last: a bare name
# typed there is a package beside it, whose files go beside it.
mkdir "$work/pkgs/sub"
"$many_records" "$work/pkgs/sub/one.cil" 1
"$make_demo" "$work/pkgs/sub/two.cil"
choose_in_open_dialog "$main" "$work/pkgs/sub/one.cil" || fail "the dialog did not take one.cil"
box=$(wait_for_box "$main" 15) || fail "no box for one.cil"
press_ok "$box" || fail "OK did not close the box for one.cil"
choose_in_open_dialog "$main" two.cil || fail "the dialog did not take a bare name"
box=$(wait_for_box "$main" 15) || fail "no box for a bare name"
expect_equal "two.cil by its bare name" "$(box_text "$box")" "Done. 3 files."
press_ok "$box" || fail "OK did not close the box for two.cil"
[[ -f "$work/pkgs/sub/read me.txt" ]] || fail "the bare name two.cil was not read from pkgs/sub"

close_korvalin "$main"

# Without a session bus, none was started for the program.
[[ ! -e $home/.dbus ]] || fail "the program left a bus address in $home/.dbus"
daemons=$(bus_daemons_of_home)
[[ -z $daemons ]] || fail "the program started a session bus of its own: dbus-daemon $daemons"

# A package named on the command line: the same run as a drop. This time
# in a session with a bus (the test's own), which the program uses as it
# is and does not outlive.
mkdir "$work/pkgs/argument"
"$make_demo" "$work/pkgs/argument/demo.cil"
read -r session_bus bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
  paste -s -d ' ')
echo "$bus_pid" >>"$work/started.pids"
start_korvalin "$work/pkgs/argument/demo.cil"
main=$(wait_for_main_window) || fail "the window did not open for korvalin PACKAGE"
box=$(wait_for_box "$main" 15) || fail "korvalin PACKAGE showed no box"
expect_equal "korvalin PACKAGE" "$(box_text "$box")" "Done. 3 files."
press_ok "$box" || fail "OK did not close the box"
expect_equal "read me.txt" "$(cat "$work/pkgs/argument/read me.txt")" \
  "Three clips extracted from the demo package."
close_korvalin "$main"
kill "$bus_pid"
session_bus=

# A package read through a system folder (/dev/stdin): its folder holds
# devices, and the window refuses to write there.
"$many_records" "$work/stdin.cil" 1
[[ ! -e /dev/clip00001.wmf ]] || fail "/dev/clip00001.wmf is there before the test"
start_korvalin /dev/stdin <"$work/stdin.cil"
main=$(wait_for_main_window) || fail "the window did not open for korvalin /dev/stdin"
box=$(wait_for_box "$main" 15) || fail "korvalin /dev/stdin showed no box"
text=$(box_text "$box")
if [[ -e /dev/clip00001.wmf ]]; then
  rm -f /dev/clip00001.wmf
  fail "korvalin /dev/stdin wrote into /dev"
fi
[[ $text == *'Cannot write the files into /dev:'* ]] || fail "the box for /dev/stdin says: $text"
press_ok "$box" || fail "OK did not close the box"
close_korvalin "$main"

# A package whose name is not UTF-8, as copied from an old disc in its own
# code page: a file manager passes the name's bytes as they are.
mkdir "$work/pkgs/latin1"
latin1_package=$work/pkgs/latin1/$'kop\xed karty.cil'
"$make_demo" "$latin1_package"
start_korvalin "$latin1_package"
main=$(wait_for_main_window) || fail "the window did not open for a package named in Latin-1"
box=$(wait_for_box "$main" 15) || fail "korvalin PACKAGE showed no box for a Latin-1 name"
expect_equal "korvalin PACKAGE named in Latin-1" "$(box_text "$box")" "Done. 3 files."
press_ok "$box" || fail "OK did not close the box"
[[ -f "$work/pkgs/latin1/read me.txt" ]] || fail "nothing was written next to the Latin-1 package"
wmctrl -i -c "$main"
wait_until_gone "$main" || fail "the window did not close"
pid=$(last_started "$work")
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done

# Stopped by a signal in the middle of a large record (SIGTERM as at
# shutdown, SIGHUP as when the session ends): the file it was writing goes,
# whether new under its own name or a temporary one beside a user's old
# file, which stays as it was. The record is 1 GiB of holes, long enough
# to copy that the signal lands in the middle of it.
mkdir "$work/pkgs/signal"
large=$work/pkgs/signal/large.cil
{
  printf 'S\0P\0L\0'
  head -c 14 /dev/zero
  printf '\0\0\0\100' # 1 GiB of data
} >"$large"
truncate -s $((24 + (1 << 30))) "$large"
printf 'l\0a\0r\0g\0e\0.\0b\0i\0n\0\0\0' >>"$large"
# Whether `pid` is writing a file of over a MiB in the signal folder: the
# new file, or a replacement that has no name yet.
writing_large_file() {
  local fd target
  for fd in /proc/"$1"/fd/*; do
    target=$(readlink "$fd" 2>/dev/null) || continue
    [[ $target == "$work/pkgs/signal/"* && $target != *large.cil ]] || continue
    (($(stat -L -c %s "$fd" 2>/dev/null || echo 0) > 1048576)) && return 0
  done
  return 1
}
for signal in TERM HUP; do
  rm -f "$work/pkgs/signal/large.bin"
  if [[ $signal == HUP ]]; then
    echo old >"$work/pkgs/signal/large.bin"
  fi
  start_korvalin "$large"
  pid=$(last_started "$work")
  for _ in $(seq 300); do
    writing_large_file "$pid" && break
    sleep 0.1
  done
  kill -"$signal" "$pid"
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "SIG$signal did not end the program"
  left=$(find "$work/pkgs/signal" -mindepth 1 ! -name large.cil ! -name large.bin)
  [[ -z $left ]] || fail "SIG$signal during a run left behind: $left"
  if [[ $signal == HUP ]]; then
    expect_equal "the old file after SIG$signal" "$(cat "$work/pkgs/signal/large.bin")" old
  else
    [[ ! -e $work/pkgs/signal/large.bin ]] ||
      fail "SIG$signal left an unfinished large.bin of $(stat -c %s "$work/pkgs/signal/large.bin") bytes"
  fi
done
rm -rf "$work/pkgs/signal"

# Nothing left behind: no settings, history or cache.
left=$(find "$home" "$xdg/config" "$xdg/data" "$xdg/cache" "$xdg/state" "$xdg/runtime" -mindepth 1)
[[ -z $left ]] || fail "the program left files behind: $left"
echo "end_to_end: the window passed"
