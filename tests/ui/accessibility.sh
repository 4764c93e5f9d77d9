#!/bin/bash
# SPDX-License-Identifier: MIT
# The window as a screen reader finds it through AT-SPI: a frame named
# after the program, the bar by its purpose, the count labelled by "Files:",
# which comes first, and the count kept current. The test brings its own
# session bus, on which the accessibility bus starts; nothing of the
# machine's own session is used.
#
#   accessibility.sh KORVALIN MAKE_DEMO
# shellcheck source-path=SCRIPTDIR
set -euo pipefail
korvalin=$1
make_demo=$2
# Debian's own Python, which has the AT-SPI bindings.
python=/usr/bin/python3

for tool in Xvfb dbus-daemon xdotool "$python"; do
  command -v "$tool" >/dev/null || { echo "accessibility: $tool is not installed" >&2; exit 1; }
done
"$python" -c 'import pyatspi' 2>/dev/null ||
  { echo "accessibility: python3-pyatspi is not installed" >&2; exit 1; }
lib=$(dirname "$0")/../../scripts/lib
# shellcheck source=../../scripts/lib/xvfb.sh
source "$lib/xvfb.sh"
# shellcheck source=../../scripts/lib/korvalin_window.sh
source "$lib/korvalin_window.sh"

work=$(mktemp -d)
home=$work/home
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"

# Everything the test's bus started (the accessibility bus and its
# registry) has the scratch home in its environment.
stop_bus_services() {
  local pid
  for pid in $(pgrep -f 'at-spi|dbus-daemon'); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "HOME=$home" && kill "$pid"
  done
  return 0
}
trap 'stop_started "$work"; stop_bus_services; rm -rf "$work"' EXIT

fail() {
  echo "accessibility: $*" >&2
  exit 1
}

start_xvfb "$work" 1024x768
export HOME=$home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$home XDG_DATA_HOME=$home \
  XDG_CACHE_HOME=$home
read -r DBUS_SESSION_BUS_ADDRESS bus_pid < <(dbus-daemon --session --fork --print-address=1 \
  --print-pid=1 | paste -s -d ' ')
export DBUS_SESSION_BUS_ADDRESS
echo "$bus_pid" >>"$work/started.pids"

"$make_demo" "$work/demo.cil"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  start_in_background "$work" "$korvalin" "$work/demo.cil" 2>>"$work/korvalin.log"
main=$(wait_for_main_window) || fail "the window did not open"
wait_for_box "$main" 30 >/dev/null || fail "the run showed no box"

tree=$("$python" "$(dirname "$0")/atspi_tree.py" korvalin 30) || fail "no accessible tree: $tree"
expect_line() {  # LINE WHAT
  grep -qxF "$1" <<<"$tree" || fail "$2: no \"$1\" in the accessible tree:"$'\n'"$tree"
}
expect_line "frame|Korvalin|" "the window is a frame named Korvalin"
expect_line "progress bar|Progress|" "the bar is named"
expect_line "label|Files: 3|labelled by Files:" "the count says what it counts, labelled by \"Files:\""
files_line=$(grep -nxF "label|Files:|" <<<"$tree" | cut -d: -f1 | head -n 1)
count_line=$(grep -nxF "label|Files: 3|labelled by Files:" <<<"$tree" | cut -d: -f1)
if [[ -z $files_line ]] || ((files_line > count_line)); then
  fail "\"Files:\" does not come before the count"
fi
echo "accessibility: the window passed"
