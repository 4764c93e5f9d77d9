#!/bin/bash
# SPDX-License-Identifier: MIT
# Times the Windows window against korvalin-cli.exe under wine, on the same
# package of many small records, in a real X server with openbox. Each
# program gets the package on its command line: the window extracts it at
# once and shows the result box, the CLI runs with --quiet. A run is timed
# from the start of the process until the box shows (the window) or the
# process ends (the CLI), so both include wine's start-up; the same runs on a
# package of one record give that fixed part, which the second ratio takes
# off both. Runs are interleaved (window and CLI alternate which goes first),
# each into a folder of its own. Prints each pair and the medians; it judges
# nothing.
#
#   bench/window_bench_wine.sh KORVALIN_EXE KORVALIN_CLI_EXE [RUNS] [RECORDS]
set -euo pipefail
korvalin=$(realpath "$1")
cli=$(realpath "$2")
runs=${3:-5}
records=${4:-20000}

for tool in Xvfb openbox xdotool xwininfo perl; do
  command -v "$tool" >/dev/null || { echo "window_bench_wine: $tool is not installed" >&2; exit 1; }
done
# shellcheck source=SCRIPTDIR/../scripts/lib/wine.sh
source "$(dirname "$0")/../scripts/lib/wine.sh"
# shellcheck source=SCRIPTDIR/../scripts/lib/many_records.sh
source "$(dirname "$0")/../scripts/lib/many_records.sh"
work=
wine_scratch  # sets work
wine_start_display "$work/state" 1024x768

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}


# A new folder holding package $1, with the last run's files written back
# to disk so that their writing does not slow the next run.
fresh_folder() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$1" "$work/run/package.cil"
  sync
}

time_cli() {
  local start end
  start=$(now)
  wine_run "$cli" --quiet "$(wine_path "$work/run/package.cil")" >/dev/null
  end=$(now)
  elapsed "$start" "$end"
}

# From the start of the window program until its result box shows; then OK
# on the box and the window closed.
time_window() {
  local start end pid box main id
  start=$(now)
  "$(wine_loader)" "$korvalin" "$(wine_path "$work/run/package.cil")" >/dev/null 2>&1 &
  pid=$!
  box=
  main=
  while [[ -z $box ]]; do
    for id in $(xdotool search --onlyvisible --name '^Korvalin$' 2>/dev/null); do
      if [[ $(wine_client_size "$id") == 259x108 ]]; then
        main=$id
      else
        box=$id
      fi
    done
    [[ -n $box ]] || sleep 0.02
  done
  end=$(now)
  elapsed "$start" "$end"
  xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers Return
  wine_wait_gone "$box"
  [[ -n $main ]] || main=$(wine_wait_window '^Korvalin$')
  xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers alt+F4
  wine_wait_exit "$pid" >/dev/null
}

write_many_records "$work/many.cil" "$records"
write_many_records "$work/one.cil" 1
echo "package: $records records of 13 bytes, $(stat -c %s "$work/many.cil") bytes; $runs pairs"

# Warm the caches and wine, unmeasured; then the fixed part.
fresh_folder "$work/many.cil"
time_cli >/dev/null
fresh_folder "$work/many.cil"
time_window >/dev/null
fixed_window_times=()
fixed_cli_times=()
for _ in 1 2 3; do
  fresh_folder "$work/one.cil"
  fixed_window_times+=("$(time_window)")
  fresh_folder "$work/one.cil"
  fixed_cli_times+=("$(time_cli)")
done
fixed_window=$(median "${fixed_window_times[@]}")
fixed_cli=$(median "${fixed_cli_times[@]}")

ratios=()
net_ratios=()
window_times=()
cli_times=()
for run in $(seq "$runs"); do
  if ((run % 2)); then
    fresh_folder "$work/many.cil"
    cli_time=$(time_cli)
    fresh_folder "$work/many.cil"
    window_time=$(time_window)
  else
    fresh_folder "$work/many.cil"
    window_time=$(time_window)
    fresh_folder "$work/many.cil"
    cli_time=$(time_cli)
  fi
  written=$(find "$work/run" -name 'clip*' | wc -l)
  [[ $written == "$records" ]] || { echo "window_bench_wine: a run wrote $written files" >&2; exit 1; }
  ratio=$(awk -v w="$window_time" -v c="$cli_time" 'BEGIN { printf "%.2f", w / c }')
  net=$(awk -v w="$window_time" -v c="$cli_time" -v fw="$fixed_window" -v fc="$fixed_cli" \
    'BEGIN { printf "%.2f", (w - fw) / (c - fc) }')
  printf 'pair %d: window %s s, cli %s s, ratio %s, without start-up %s\n' \
    "$run" "$window_time" "$cli_time" "$ratio" "$net"
  ratios+=("$ratio")
  net_ratios+=("$net")
  window_times+=("$window_time")
  cli_times+=("$cli_time")
done
echo "median window run: $(median "${window_times[@]}") s; median cli run: $(median "${cli_times[@]}") s"
echo "start-up (a run of one record): window $fixed_window s, cli $fixed_cli s"
echo "median of the paired ratios, window / cli: $(median "${ratios[@]}")"
echo "median of the paired ratios without start-up, window / cli: $(median "${net_ratios[@]}")"
echo "target: the window takes at most 1.5x the CLI"
