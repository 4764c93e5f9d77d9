#!/bin/bash
# SPDX-License-Identifier: MIT
# korvalin-cli.exe leaves the user's console as it found it: a run that
# draws its progress (UTF-8 text, terminal sequences) puts back the code
# page and the modes it changed, so that the next program in that window
# writes as before. The console is a real one: wine makes one for a
# terminal, which script(1) provides.
#
#   console_state.sh KORVALIN_CLI_EXE CONSOLE_STATE_EXE
set -euo pipefail
cli=$(realpath "$1")
console_state=$(realpath "$2")
command -v script >/dev/null || { echo "console_state: script is not installed" >&2; exit 1; }
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine.sh
source "$(dirname "$0")/../../scripts/lib/wine.sh"

wine_scratch
export WINEDEBUG=${WINEDEBUG:--all}

failures=0
for arguments in "--version" "-l $(wine_path "$work")\\missing.cil"; do
  command_line="\"$(wine_path "$cli")\" $arguments"
  rm -f "$work/report.txt"
  printf -v inner '%q ' "$(wine_loader)" "$console_state" "$(wine_path "$work/report.txt")" \
    "$command_line"
  script -qec "$inner" /dev/null </dev/null >/dev/null 2>&1 || true
  report=$(tr -d '\r' <"$work/report.txt" 2>/dev/null || true)
  if [[ $report != unchanged ]]; then
    echo "console_state: korvalin-cli.exe $arguments: ${report:-no report}" >&2
    failures=$((failures + 1))
  fi
done

[[ $failures == 0 ]] || exit 1
echo "console_state: the console is as korvalin-cli.exe found it"
