#!/bin/bash
# SPDX-License-Identifier: MIT
# Both Windows programs take paths longer than MAX_PATH (260 characters)
# where the system allows them: Windows lets a program past that limit only
# when its manifest says longPathAware, and otherwise fails every open and
# create of a longer path. A package deep in a copied disc's folders then
# extracts in the window but not on the command line.
#
#   check_long_paths.sh PROGRAM.exe...
set -euo pipefail
status=0
for program in "$@"; do
  # A manifest is a resource of plain UTF-8 text inside the program.
  if ! grep -aq '<longPathAware[^>]*>true</longPathAware>' "$program"; then
    echo "$program: its manifest does not say longPathAware" >&2
    status=1
  fi
done
exit "$status"
