# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Functions for running Windows programs under wine in a private X server.
# Sourcing this file defines them and does nothing else.
#
#   wine_loader                 prints the wine program that runs .exe files
#   wine_run PROGRAM [ARG...]   runs a Windows program under wine
#   wine_path UNIX_PATH         prints the path as Windows programs see it
#   wine_new_prefix DIR         makes DIR a wine prefix (quiet: no browser or
#                               .NET installers) and exports WINEPREFIX
#   wine_start_display STATE WIDTHxHEIGHT
#                               waits for wine in WINEPREFIX to end, starts
#                               Xvfb and openbox and exports DISPLAY; their
#                               process ids go into STATE/pids
#   wine_stop STATE             ends wine's processes in WINEPREFIX and the
#                               processes listed in STATE/pids
#   wine_wait_window REGEX [IDS]
#                               prints the id of a visible X window named
#                               REGEX that is none of IDS (20 s at most)
#   wine_wait_gone ID           waits until window ID is no longer visible
#   wine_client_size ID         prints the window's client area as WxH
#   wine_wait_exit PID          waits (20 s at most) for PID to end; its status

wine_loader() {
  local candidate
  for candidate in "$(command -v wine64 || true)" "$(command -v wine || true)" \
    /usr/lib/wine/wine64 /usr/lib/wine/wine; do
    [[ -n $candidate && -x $candidate ]] && { echo "$candidate"; return 0; }
  done
  echo "wine is not installed" >&2
  return 1
}

wine_server() {
  local loader
  loader=$(wine_loader) || return 1
  local candidate
  for candidate in "$(dirname "$loader")/wineserver" "$(dirname "$loader")/wineserver64" \
    "$(command -v wineserver || true)"; do
    [[ -n $candidate && -x $candidate ]] && { echo "$candidate"; return 0; }
  done
  echo "wineserver is not installed" >&2
  return 1
}

wine_run() {
  local loader
  loader=$(wine_loader) || return 1
  WINEDEBUG=${WINEDEBUG:--all} "$loader" "$@"
}

wine_path() {
  local absolute
  absolute=$(realpath -m "$1")
  echo "Z:${absolute//\//\\}"
}

wine_new_prefix() {
  mkdir -p "$1"
  WINEPREFIX=$(realpath "$1")
  export WINEPREFIX
  [[ -f $WINEPREFIX/system.reg ]] && return 0
  WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY='' wine_run wineboot --init >/dev/null 2>&1
  "$(wine_server)" -w
}

wine_start_display() {
  local state=$1 size=$2
  # A wine session keeps the display it started with: let the one that may
  # still run without a display end first.
  if [[ -n ${WINEPREFIX:-} ]]; then
    "$(wine_server)" -w
  fi
  mkdir -p "$state"
  rm -f "$state/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$state/display" >/dev/null 2>&1 &
  echo $! >>"$state/pids"
  local _
  for _ in $(seq 100); do [[ -s $state/display ]] && break; sleep 0.1; done
  [[ -s $state/display ]] || { echo "Xvfb did not start" >&2; return 1; }
  DISPLAY=":$(cat "$state/display")"
  export DISPLAY
  openbox >/dev/null 2>&1 &
  echo $! >>"$state/pids"
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "openbox did not start" >&2
  return 1
}

wine_stop() {
  local state=$1 pid
  if [[ -n ${WINEPREFIX:-} ]]; then
    "$(wine_server)" -k 2>/dev/null || true
  fi
  if [[ -f $state/pids ]]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$state/pids"
    rm -f "$state/pids"
  fi
}

wine_wait_window() {
  local id _
  for _ in $(seq 200); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [[ " ${2:-} " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

wine_wait_gone() {
  local _
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

wine_client_size() {
  xwininfo -id "$1" | awk '/^ +Width:/ { w = $2 } /^ +Height:/ { h = $2 } END { print w "x" h }'
}

wine_wait_exit() {
  local _
  for _ in $(seq 200); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return; }
    sleep 0.1
  done
  return 124
}

# A scratch folder for a test script in `work`, removed when the script
# exits; in a wine prefix of its own, ended with the script, unless
# WINEPREFIX names one.
wine_scratch() {
  work=$(mktemp -d)
  # shellcheck disable=SC2064 # the folder is fixed now
  trap "rm -rf '$work'" EXIT
  # Wine is ended at the exit only in a prefix of the script's own: in a
  # shared one, other tests' programs may still be running.
  if [[ -z ${WINEPREFIX:-} ]]; then
    # shellcheck disable=SC2064
    trap "wine_stop '$work/state'; rm -rf '$work'" EXIT
    wine_new_prefix "$work/wine"
  fi
}
