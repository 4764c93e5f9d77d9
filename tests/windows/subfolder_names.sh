#!/bin/bash
# SPDX-License-Identifier: MIT
# korvalin-cli.exe -d names each package's subfolder after the package. A
# name Windows cannot hold as a folder (one ending in a dot or a space, from
# "a..cil" or "b .cil") either gets a folder of its own or is refused as
# "...cil" is: Windows drops the trailing dot, so "a..cil" would share
# "a.cil"'s folder and have its files replaced without a word.
#
#   subfolder_names.sh KORVALIN_CLI_EXE
set -euo pipefail
cli=$(realpath "$1")
# shellcheck source=SCRIPTDIR/../../scripts/lib/wine.sh
source "$(dirname "$0")/../../scripts/lib/wine.sh"

wine_scratch
cd "$work"

# A package of one record "x.wmf" holding TEXT (at most 255 bytes).
package() {  # FILE TEXT
  {
    printf 'S\0P\0L\0'
    head -c 14 /dev/zero
    printf "\\$(printf '%03o' "${#2}")\\0\\0\\0%s" "$2"
    printf 'x\0.\0w\0m\0f\0\0\0'
  } >"$1"
}
package 'a..cil' 'from a..cil'
package 'a.cil' 'from a.cil'
package 'b .cil' 'from b .cil'

status=0
wine_run "$cli" -q -d -o out 'a..cil' 'a.cil' 'b .cil' 2>err.txt || status=$?
err=$(tr -d '\r' <err.txt)
failures=0
for name in 'a..cil' 'b .cil'; do
  if ! grep -rqx "from $name" out 2>/dev/null &&
    [[ $err != *"$name: Cannot create file "*": no subfolder can be named after this package"* ]]; then
    echo "subfolder_names: $name: neither written nor refused as such (status $status): $err" >&2
    failures=$((failures + 1))
  fi
done
grep -rqx 'from a.cil' out || { echo "subfolder_names: a.cil was not written" >&2; failures=$((failures + 1)); }

[[ $failures == 0 ]] || exit 1
echo "subfolder_names: every package's subfolder is its own"
