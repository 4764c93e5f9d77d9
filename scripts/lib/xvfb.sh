# Helpers for driving the window in a private X server; source this file.
#   start_xvfb WIDTHxHEIGHT   starts Xvfb, exports DISPLAY; stopped on exit
#   wait_for_window REGEX [IDS]
#                             prints the id of a visible window whose name
#                             matches REGEX and is none of IDS (15 s at most)
# Processes added to korvalin_pids are ended on exit, and $work is removed.

korvalin_pids=()
work=$(mktemp -d)

korvalin_cleanup() {
  for pid in "${korvalin_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap korvalin_cleanup EXIT

start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
  korvalin_pids+=($!)
  for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
  [[ -s $work/display ]] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(cat "$work/display")"
}

wait_for_window() {
  local id
  for _ in $(seq 150); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [[ " ${2:-} " == *" $id "* ]] || { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
