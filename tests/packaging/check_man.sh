#!/bin/bash
# SPDX-License-Identifier: MIT
# The man pages render without warnings, have every section a reader looks
# for, and korvalin-cli(1) names every long option that `korvalin-cli --help`
# prints and every exit status it gives, and nothing the program lacks, so
# that the page and the program cannot drift apart.
#   check_man.sh KORVALIN_CLI MAN_FOLDER
set -euo pipefail
cli=$1
man_folder=$2
status=0

for page in "$man_folder"/korvalin-cli.1 "$man_folder"/korvalin.1 \
  "$man_folder"/korvalin-thumbnailer.1; do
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
# The lines of one section of the page.
section() { sed -n "/^$1\$/,/^[A-Z]/{/^[A-Z]/!p}" <<<"$page_text"; }
for section in 'JSON LINES' SELECTION DIAGNOSTICS ENVIRONMENT; do
  grep -qx "$section" <<<"$page_text" || { echo "korvalin-cli(1): no section $section"; status=1; }
done

# Both ways: the options that head an entry in --help and in OPTIONS, and the
# exit statuses of --help's last paragraph and of EXIT STATUS.
help=$("$cli" --help)
help_entries=$(grep -oE -- '^ +(-[a-z], )?--[a-z][a-z-]*' <<<"$help" | grep -oE -- '--[a-z-]+' | sort -u)
page_entries=$(section OPTIONS | grep -E '^ {7}-' | grep -oE -- '--[a-z][a-z-]*' | sort -u)
help_codes=$(sed -n '/^Exit status:/,$p' <<<"$help" | grep -oE '(^|[ /])[0-9]{1,3}' | tr -d ' /' | sort -u)
page_codes=$(section 'EXIT STATUS' | grep -E '^ {7}[0-9]' | grep -oE '[0-9]+' | sort -u)
for kind in entries codes; do
  from_help=help_$kind from_page=page_$kind
  [[ -n ${!from_help} && -n ${!from_page} ]] || { echo "no $kind found"; status=1; continue; }
  if [[ ${!from_help} != "${!from_page}" ]]; then
    echo "--help and korvalin-cli(1) differ in their $kind:"
    diff <(echo "${!from_help}") <(echo "${!from_page}") | grep '^[<>]' | sed 's/^</  only in --help:/; s/^>/  only in the page:/'
    status=1
  fi
done
exit $status
