#!/bin/bash
# SPDX-License-Identifier: MIT
# What `korvalin` says and returns when it cannot open its window, and for a
# wrong command line; and that korvalin(1) gives the same exit statuses.
#
#   exit_status.sh KORVALIN MAN_PAGE_SOURCE
set -uo pipefail
korvalin=$1
page=$2
status=0

# The page's EXIT STATUS section as "CODE<TAB>text" lines.
page_statuses=$(awk '
  /^# / { inside = ($0 == "# EXIT STATUS"); next }
  inside && /^\*[0-9]+\*$/ { code = substr($0, 2, length($0) - 2); next }
  inside && /^\t/ && code != "" { sub(/^\t/, ""); text[code] = text[code] " " $0 }
  END { for (c in text) print c "\t" text[c] }' "$page")

# WHAT | EXPECTED STATUS | WHAT STDERR MUST SAY | WHAT THE PAGE SAYS FOR IT | COMMAND...
# A display that is named but does not answer: a socket path no server has.
cases=(
  "no display|1|neither DISPLAY nor WAYLAND_DISPLAY is set|display|env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb $korvalin"
  "a display that does not answer|1|the display could not be opened|display|env -u WAYLAND_DISPLAY DISPLAY=unix:/nonexistent/socket:0 QT_QPA_PLATFORM=xcb $korvalin"
  "an unknown option|2|Unknown option|command line|env -u DISPLAY $korvalin --no-such-option"
  "two packages|2|Only one package can be given|command line|env -u DISPLAY $korvalin a.cil b.cil"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what expected says documented command <<<"$case"
  # shellcheck disable=SC2086 # the command is split into its words on purpose
  stderr=$($command 2>&1 >/dev/null)
  actual=$?
  if [[ $actual != "$expected" ]]; then
    echo "$what: exit status $actual, expected $expected; it said: $stderr"
    status=1
  fi
  if [[ $stderr != *"$says"* ]]; then
    echo "$what: standard error does not say \"$says\": $stderr"
    status=1
  fi
  if ! grep -qiP "^$expected\t.*\Q$documented\E" <<<"$page_statuses"; then
    echo "$what: korvalin(1) does not give exit status $expected for a $documented problem"
    status=1
  fi
done
exit $status
