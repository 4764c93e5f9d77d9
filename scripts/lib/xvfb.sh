# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Functions for running programs in a private X server. Sourcing this file
# only defines them; the caller owns a scratch folder WORK and calls
# stop_started WORK when it is done (from its own exit trap, say).
#
#   start_xvfb WORK WIDTHxHEIGHT   starts Xvfb on a free display, exports DISPLAY
#   start_openbox WORK             starts openbox, with its own home inside WORK,
#                                  and waits until it manages windows
#   start_in_background WORK CMD.. starts CMD in the background, to be stopped
#                                  by stop_started; it reads the caller's
#                                  standard input
#   last_started WORK              prints the pid of the newest of them
#   stop_started WORK              ends everything started above, newest first
#   wait_for_window REGEX [IDS]    prints the id of a visible window whose name
#                                  matches REGEX (case counts) and is none of IDS
#                                  (15 s at most)
#   is_visible ID                  whether window ID is visible
#   wait_until_gone ID             waits until window ID is no longer visible
#   client_geometry ID             prints "X Y WIDTH HEIGHT" of a window's client
#                                  area, X and Y on the screen
#   frame_extents ID               prints "LEFT RIGHT TOP BOTTOM" of its frame
#   child_geometries ID            prints "WIDTHxHEIGHT+X+Y" of each child window
#   title_text_width ID            prints the width in pixels of the caption's
#                                  text in a window's title bar
#   drag_pointer X Y DX DY         drags with the left button from X,Y by DX,DY in
#                                  steps, slowly enough for a window manager
#   popups_shown PID               prints the ids of visible popups of process
#                                  PID: windows no window manager frames, such
#                                  as menus and completion lists

start_in_background() {
  local work=$1
  shift
  # Explicitly, or a background command would read /dev/null.
  "$@" <&0 &
  echo "$!" >>"$work/started.pids"
}

last_started() {
  tail -n 1 "$1/started.pids"
}

stop_started() {
  local work=$1 pid
  [[ -f $work/started.pids ]] || return 0
  for pid in $(tac "$work/started.pids"); do
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -f "$work/started.pids"
}

start_xvfb() {
  local work=$1 size=$2
  start_in_background "$work" Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp \
    3>"$work/display" 2>/dev/null >/dev/null
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { echo "Xvfb did not start" >&2; return 1; }
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
}

start_openbox() {
  local work=$1
  mkdir -p "$work/openbox-home"
  HOME=$work/openbox-home XDG_CONFIG_HOME=$work/openbox-home XDG_CACHE_HOME=$work/openbox-home \
    start_in_background "$work" openbox >/dev/null 2>&1
  for _ in $(seq 300); do
    [[ $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]] && return 0
    sleep 0.1
  done
  echo "openbox did not start" >&2
  return 1
}

wait_for_window() {
  local id
  for _ in $(seq 150); do
    # xdotool's own match ignores case and would find the program's other
    # windows, named after its lower-case class.
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $1 ]] || continue
      [[ " ${2:-} " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Whole outputs are read before matching, here and below: a grep -q that
# stops reading early would end the writer with SIGPIPE, which pipefail takes
# for a failure.
is_visible() {
  local ids
  ids=$(xdotool search --onlyvisible --name '.*' 2>/dev/null) || true
  grep -qx "$1" <<<"$ids"
}

wait_until_gone() {
  for _ in $(seq 150); do
    is_visible "$1" || return 0
    sleep 0.1
  done
  return 1
}

client_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^  Width:/ { w = $NF } /^  Height:/ { h = $NF }
    END { print x, y, w, h }'
}

frame_extents() {
  xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\)$/\1 \2 \3 \4/p'
}

child_geometries() {
  # Lines like:  0x40000f "name": ("class" "class")  247x16+6+87  +388+417
  xwininfo -children -id "$1" | sed -n 's/^ *0x[0-9a-f]* .* \([0-9]*x[0-9]*+-*[0-9]*+-*[0-9]*\)  *+-*[0-9]*+-*[0-9]*$/\1/p'
}

title_text_width() {
  # The title bar between the window icon and the three buttons (openbox's
  # default theme), reduced to its near-white pixels: the caption's text.
  local x y width left right top label
  read -r x y width _ < <(client_geometry "$1")
  read -r left right top _ < <(frame_extents "$1")
  label=$((width + left + right - 84))
  ((label > 0)) || { echo 0; return 0; }
  import -window root -crop "${label}x${top}+$((x - left + 22))+$((y - top))" \
    png:- | convert png:- +repage -colorspace Gray -threshold 85% -trim -format '%w' info:
}

popups_shown() {
  local id info
  for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    [[ $(xprop -id "$id" _NET_WM_PID 2>/dev/null) == *" = $1" ]] || continue
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    [[ $info == *'Override Redirect State: yes'* && $info == *'Map State: IsViewable'* ]] &&
      echo "$id"
  done
  return 0
}

drag_pointer() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  for step in 1 2 3 4 5 6; do
    xdotool mousemove "$(($1 + $3 * step / 6))" "$(($2 + $4 * step / 6))"
    sleep 0.1
  done
  sleep 0.2
  xdotool mouseup 1
}
