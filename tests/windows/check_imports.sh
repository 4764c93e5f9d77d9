#!/bin/bash
# SPDX-License-Identifier: MIT
# The Windows programs are single static files: every DLL they import is
# one that Windows itself provides.
#
#   check_imports.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
allowed='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|ole32|advapi32|bcrypt|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$'
status=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | awk '/DLL Name:/ { print tolower($3) }')
  [[ -n $dlls ]] || { echo "$program: no imports found" >&2; status=1; continue; }
  while read -r dll; do
    [[ $dll =~ $allowed ]] || { echo "$program imports $dll, which Windows does not provide" >&2; status=1; }
  done <<<"$dlls"
done
exit "$status"
