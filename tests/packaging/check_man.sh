#!/bin/bash
# SPDX-License-Identifier: MIT
# The man pages render without warnings, have every section a reader looks
# for, and korvalin-cli(1) names every long option that `korvalin-cli --help`
# prints, so that the page and the program cannot drift apart.
#   check_man.sh KORVALIN_CLI MAN_FOLDER
set -euo pipefail
cli=$1
man_folder=$2
status=0

for page in "$man_folder"/korvalin-cli.1 "$man_folder"/korvalin.1; do
  [[ -f $page ]] || { echo "no man page $page"; status=1; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || { echo "$page: $warnings"; status=1; }
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS 'EXIT STATUS' FILES EXAMPLES 'SEE ALSO'; do
    grep -qx "$section" <<<"$text" || { echo "$page: no section $section"; status=1; }
  done
done

page_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man_folder/korvalin-cli.1" 2>/dev/null)
help_options=$("$cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[[ -n $help_options ]] || { echo "korvalin-cli --help printed no long option"; exit 1; }
for option in $help_options; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page_text" ||
    { echo "korvalin-cli(1) does not describe $option"; status=1; }
done
exit $status
