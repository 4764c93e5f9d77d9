#!/bin/bash
# SPDX-License-Identifier: MIT
# Times a run through the window against korvalin-cli on the same package of
# many small records. The window is driven as a person drives it: in a real X
# server with openbox, through the real file dialog. Runs are interleaved
# (window and CLI alternate which goes first), each into a folder of its own.
# Prints each pair and the median of the paired ratios; it judges nothing.
#
#   bench/window_bench.sh KORVALIN KORVALIN_CLI MANY_RECORDS [RUNS] [RECORDS]
#
# MANY_RECORDS is the package writer built with the tests
# (tests/korvalin-many-records in the build folder). A window run is timed
# from the Enter that accepts the dialog until the result box shows, so it
# includes closing the dialog, drawing the box, and this script's polling
# (about 20 ms): together, a fixed start-up on top of the run.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
korvalin=$1
cli=$2
many_records=$3
runs=${4:-7}
records=${5:-20000}

lib=$(dirname "$0")/../scripts/lib
# shellcheck source=../scripts/lib/xvfb.sh
source "$lib/xvfb.sh"
# shellcheck source=../scripts/lib/korvalin_window.sh
source "$lib/korvalin_window.sh"

work=$(mktemp -d)
trap 'stop_started "$work"; rm -rf "$work"' EXIT

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# Prints the seconds the CLI takes for the package in folder $1.
time_cli() {
  local start end
  start=$(now)
  "$cli" --quiet "$1/package.cil" >/dev/null
  end=$(now)
  elapsed "$start" "$end"
}

# Prints the seconds from accepting the dialog until the result box shows,
# and closes the box.
time_window() {
  local dialog start box end
  click_start_button "$main"
  dialog=$(wait_for_window "^$(open_dialog_title)\$")
  focus_window "$dialog" || true
  xdotool type --delay 2 "$1/package.cil"
  sleep 0.3
  start=$(now)
  xdotool key Return
  box=
  while [[ -z $box ]]; do
    for id in $(xdotool search --onlyvisible --name '^Korvalin$' 2>/dev/null); do
      [[ $id != "$main" && $id != "$dialog" ]] && box=$id
    done
    [[ -n $box ]] || sleep 0.02
  done
  end=$(now)
  elapsed "$start" "$end"
  press_ok "$box"
}

# A new folder holding the package (or $1), with the last run's files
# written back to disk so that their writing does not slow the next run.
fresh_folder() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "${1:-$work/package.cil}" "$work/run/package.cil"
  sync
}

start_xvfb "$work" 1024x768
start_openbox "$work"
mkdir -p "$work/home"
"$many_records" "$work/package.cil" "$records"

started=$(now)
HOME=$work/home XDG_CONFIG_HOME=$work/home XDG_CACHE_HOME=$work/home XDG_DATA_HOME=$work/home \
  QT_QPA_PLATFORM=xcb start_in_background "$work" "$korvalin" 2>/dev/null
main=$(wait_for_main_window)
echo "window start-up: $(elapsed "$started" "$(now)") s (not counted below)"
echo "package: $records records of 13 bytes, $(stat -c %s "$work/package.cil") bytes; $runs pairs"

# One unmeasured pair to warm the caches.
fresh_folder
time_cli "$work/run" >/dev/null
fresh_folder
time_window "$work/run" >/dev/null

# The fixed start-up: the same steps for a package of one record.
"$many_records" "$work/one.cil" 1
fixed_times=()
for _ in 1 2 3; do
  fresh_folder "$work/one.cil"
  fixed_times+=("$(time_window "$work/run")")
done

ratios=()
cli_times=()
window_times=()
for run in $(seq "$runs"); do
  if ((run % 2)); then
    fresh_folder
    cli_time=$(time_cli "$work/run")
    fresh_folder
    window_time=$(time_window "$work/run")
  else
    fresh_folder
    window_time=$(time_window "$work/run")
    fresh_folder
    cli_time=$(time_cli "$work/run")
  fi
  written=$(find "$work/run" -name 'clip*' | wc -l)
  fresh_folder "$work/one.cil"  # the files go before the next pair
  [[ $written == "$records" ]] || { echo "window_bench: a run wrote $written files" >&2; exit 1; }
  ratio=$(awk -v w="$window_time" -v c="$cli_time" 'BEGIN { printf "%.2f", w / c }')
  printf 'pair %d: window %s s, cli %s s, ratio %s\n' "$run" "$window_time" "$cli_time" "$ratio"
  ratios+=("$ratio")
  cli_times+=("$cli_time")
  window_times+=("$window_time")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
fixed=$(median "${fixed_times[@]}")
echo "median window run: $(median "${window_times[@]}") s; median cli run: $(median "${cli_times[@]}") s"
echo "fixed start-up (a window run of one record): $fixed s"
echo "median of the paired ratios, window / cli: $(median "${ratios[@]}")"
for i in "${!ratios[@]}"; do
  ratios[i]=$(awk -v w="${window_times[i]}" -v f="$fixed" -v c="${cli_times[i]}" \
    'BEGIN { printf "%.2f", (w - f) / c }')
done
echo "median of the paired ratios, (window - fixed start-up) / cli: $(median "${ratios[@]}")"
echo "target: the window takes at most 1.5x the CLI"
