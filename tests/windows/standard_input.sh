#!/bin/bash
# SPDX-License-Identifier: MIT
# korvalin-cli.exe reads a package from standard input ("-"), as a pipe and
# as a redirected file, and writes the same files as from the package's
# path. The copy of standard input is opened again by name for the run, so
# the two opens must agree on sharing.
#
#   standard_input.sh KORVALIN_CLI_EXE
set -euo pipefail
cli=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine.sh
source "$(dirname "$0")/../../scripts/lib/wine.sh"

wine_scratch
cd "$work"

# One record, "clip.wmf", holding "hello".
{
  printf 'S\0P\0L\0'
  head -c 14 /dev/zero
  printf '\5\0\0\0hello'
  printf 'c\0l\0i\0p\0.\0w\0m\0f\0\0\0'
} >p.cil

failures=0
check() {  # NAME OUTPUT_FOLDER STATUS STDOUT STDERR
  local listed
  listed=$(find "$2" -type f -printf '%f=' -exec cat {} \; 2>/dev/null || true)
  if [[ $3 != 0 || $4 != "Done. 1 files." || $listed != "clip.wmf=hello" ]]; then
    echo "standard_input: $1: status $3, stdout [$4], stderr [$5], files [$listed]" >&2
    failures=$((failures + 1))
  fi
}

status=0
# shellcheck disable=SC2002 # "cat |" makes standard input a pipe on purpose
out=$(cat p.cil | wine_run "$cli" -o piped - 2>err.txt | tr -d '\r') || status=$?
check "a pipe" piped "$status" "$out" "$(tr -d '\r' <err.txt)"
status=0
out=$(wine_run "$cli" -o redirected - <p.cil 2>err.txt | tr -d '\r') || status=$?
check "a redirected file" redirected "$status" "$out" "$(tr -d '\r' <err.txt)"

[[ $failures == 0 ]] || exit 1
echo "standard_input: a package from standard input extracts as from its path"
