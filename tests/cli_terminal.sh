#!/bin/bash
# korvalin-cli draws its progress bar when stderr is a terminal: run it on a
# pseudo-terminal and look at what the terminal got.
#   cli_terminal.sh KORVALIN_CLI MAKE_DEMO
set -euo pipefail
cli=$1
make_demo=$2
command -v script >/dev/null || { echo "cli_terminal: script (util-linux) is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$make_demo" "$work/demo.cil"
screen=$(script -qec "'$cli' -o '$work/out' '$work/demo.cil'" /dev/null)
grep -q $'\r.*demo.cil \[#*\] 100%  3 files' <<<"$screen" ||
  { echo "cli_terminal: no finished progress bar in: $screen" >&2; exit 1; }
grep -q 'Done. 3 files.' <<<"$screen" || { echo "cli_terminal: no result in: $screen" >&2; exit 1; }

quiet=$(script -qec "'$cli' -q -o '$work/out' '$work/demo.cil'" /dev/null)
[[ -z $quiet ]] || { echo "cli_terminal: --quiet still printed: $quiet" >&2; exit 1; }
echo "cli_terminal: progress bar on a terminal, none with --quiet"
