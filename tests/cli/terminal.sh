#!/bin/bash
# SPDX-License-Identifier: MIT
# korvalin-cli draws its progress bar when stderr is a terminal: run it on a
# pseudo-terminal and look at what the terminal got.
#   terminal.sh KORVALIN_CLI MAKE_DEMO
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

# On a narrow terminal every drawn line stays narrower than the terminal, so
# that it never wraps, even for a long package path.
long="$work/a-folder-with-a-rather-long-name/and-another-one-below-it"
mkdir -p "$long"
cp "$work/demo.cil" "$long/clip-art.cil"
for columns in 60 30; do
  screen=$(script -qec "stty cols $columns rows 24; '$cli' -o '$work/narrow' '$long/clip-art.cil'" \
    /dev/null)
  # Each "\r" or newline starts a line again; terminal sequences take no room.
  lines=$(sed $'s/\x1b\\[[0-9]*[AJ]//g' - <<<"$screen" | tr '\r' '\n')
  widest=$(awk '{ if (length($0) > w) w = length($0) } END { print w }' <<<"$lines")
  ((widest < columns)) ||
    { echo "cli_terminal: a line of $widest characters on $columns columns: $lines" >&2; exit 1; }
  grep -q '100%  3 files' <<<"$lines" ||
    { echo "cli_terminal: no finished bar on $columns columns: $lines" >&2; exit 1; }
done

# A dumb terminal gets whole lines: no cursor sequence, no "\r" but the
# terminal's own before each newline.
dumb=$(TERM=dumb script -qec "'$cli' -o '$work/dumb' '$work/demo.cil'" /dev/null)
lines=${dumb//$'\r\n'/$'\n'}
lines=${lines%$'\r'}  # the last newline's, which $(...) left
if [[ $lines == *[$'\e\r']* ]] || ! grep -q '100%  3 files' <<<"$lines"; then
  echo "cli_terminal: TERM=dumb got cursor movement or no bar: $(od -c <<<"$dumb")" >&2
  exit 1
fi

# File data is not for a terminal unless forced.
set +e
refused=$(script -qec "'$cli' -p '$work/demo.cil'; echo \"status \$?\"" /dev/null)
set -e
if ! grep -q "korvalin-cli: --to-stdout: standard output is a terminal; give -f" <<<"$refused" ||
  ! grep -q "status 2" <<<"$refused"; then
  echo "cli_terminal: -p wrote to a terminal: $refused" >&2
  exit 1
fi
forced=$(script -qec "'$cli' -p -f -i 'read*' '$work/demo.cil'" /dev/null)
[[ -n $forced ]] || { echo "cli_terminal: -p -f wrote nothing" >&2; exit 1; }
echo "cli_terminal: progress bar fits the terminal, none with --quiet, plain lines for TERM=dumb; -p needs -f on a terminal"
