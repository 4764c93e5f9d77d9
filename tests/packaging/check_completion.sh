#!/bin/bash
# SPDX-License-Identifier: MIT
# The bash completion offers every long option of `korvalin-cli --help`, the
# --on-conflict modes, output folders, packages in any letter case and
# folders, and nothing else where a package is expected; option values also
# after "=", and only packages after "--". The words are given as bash splits
# a command line, with "=" a word of its own (COMP_WORDBREAKS has it by
# default) or, where it has been taken out, inside the word; a few lines are
# also typed into an interactive bash under tmux.
#   check_completion.sh KORVALIN_CLI COMPLETION_SCRIPT
set -euo pipefail
cli=$1
completion=$(realpath "$2")
# shellcheck source=/dev/null
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# Completes the last word of "$@" and prints the offers, one a line, sorted.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _korvalin_cli
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local description=$1 expected=$2
  shift 2
  local actual
  actual=$(offers "$@")
  if [[ $actual != "$expected" ]]; then
    printf '%s: expected\n%s\ngot\n%s\n' "$description" "$expected" "$actual"
    status=1
  fi
}

all_options=$(offers korvalin-cli --)
for option in $("$cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qx -- "$option" <<<"$all_options" || { echo "not completed: $option"; status=1; }
done

expect "modes" $'overwrite\nrename\nskip' korvalin-cli --on-conflict ''
expect "formats" 'svg' korvalin-cli --convert ''
expect "formats after =" 'svg' korvalin-cli --convert =
expect "one mode" 'rename' korvalin-cli -q --on-conflict r
expect "modes after =" $'overwrite\nrename\nskip' korvalin-cli --on-conflict =
expect "one mode after =" 'rename' korvalin-cli -q --on-conflict = r
expect "one mode in the word" '--on-conflict=skip' korvalin-cli --on-conflict=s
expect "nothing for a glob after =" '' korvalin-cli --include = ''

mkdir "$work/clips" "$work/more"
touch "$work/clips/a.cil" "$work/clips/B.CIL" "$work/clips/notes.txt" "$work/clips/cil" \
  "$work/clips/-dash.cil" "$work/more/--on-conflict.cil"
cd "$work/clips"
expect "packages" $'-dash.cil\nB.CIL\na.cil' korvalin-cli ''
expect "packages after options" 'a.cil' korvalin-cli -l a
expect "a package after --" '-dash.cil' korvalin-cli -l -- -
expect "packages, not a value, after --" $'-dash.cil\nB.CIL\na.cil' korvalin-cli -- -o ''
expect "options after a value --" '-q' korvalin-cli -i -- -q
expect "options after a value = --" '-q' korvalin-cli --exclude = -- -q
cd "$work"
expect "folders" $'clips\nmore' korvalin-cli ''
expect "output folder" 'more' korvalin-cli -o m
expect "output folders after =" $'clips\nmore' korvalin-cli --output =
expect "output folder after =" 'more' korvalin-cli --output = m
expect "output folder in the word" '--output=more' korvalin-cli --output=m
expect "folders, not modes, after --" 'more/--on-conflict.cil' korvalin-cli -- --on-conflict more/
expect "no files for a glob" '' korvalin-cli -i ''

# The same in an interactive bash, which splits the line itself: what Tab
# makes of a typed line, in a tmux server of the test's own.
export TMUX_TMPDIR=$work
printf 'PS1="$ "\nsource %q\n' "$completion" >"$work/bashrc"
sessions=0
after_tab() {
  local folder=$1 typed=$2 expected=$3 screen=''
  # A server of its own each time: one shutting down takes no new session.
  local tmux=(tmux -L "completion-$((++sessions))")
  # No ~/.inputrc or history of the user's.
  "${tmux[@]}" -f /dev/null new-session -d -x 200 -y 5 -c "$folder" \
    "$(printf 'env HOME=%q INPUTRC=/dev/null HISTFILE=/dev/null bash --noprofile --rcfile %q -i' \
      "$work" "$work/bashrc")"
  for _ in $(seq 50); do # the prompt, before anything is typed
    [[ $("${tmux[@]}" capture-pane -p | sed -n 1p) == '$' ]] && break
    sleep 0.1
  done
  "${tmux[@]}" send-keys -l "$typed"
  "${tmux[@]}" send-keys Tab
  for _ in $(seq 50); do
    screen=$("${tmux[@]}" capture-pane -p | sed -n 1p)
    [[ $screen == "\$ $expected" ]] && break
    sleep 0.1
  done
  "${tmux[@]}" kill-server
  [[ $screen == "\$ $expected" ]] || { printf 'typed %s, Tab: %s\n' "$typed" "$screen"; status=1; }
}
after_tab "$work" 'korvalin-cli --output=m' 'korvalin-cli --output=more/'
after_tab "$work" 'korvalin-cli -q --on-conflict=r' 'korvalin-cli -q --on-conflict=rename'
after_tab "$work/clips" 'korvalin-cli -l -- -' 'korvalin-cli -l -- -dash.cil'
exit $status
