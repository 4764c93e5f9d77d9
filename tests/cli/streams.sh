#!/bin/bash
# SPDX-License-Identifier: MIT
# korvalin-cli against the streams a shell gives it: a full or closed
# standard output, a pipe as standard input, and the system's reasons in
# its messages.
#   streams.sh KORVALIN_CLI MAKE_DEMO
# The commands below are single-quoted for the inner bash to expand (SC2016),
# and "cat |" makes standard input a pipe on purpose (SC2002).
# shellcheck disable=SC2016,SC2002
set -uo pipefail
cli=$(realpath "$1")
make_demo=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$make_demo" demo.cil
failures=0

# expect NAME WANTED_STATUS WANTED_STDERR COMMAND...: runs COMMAND (through
# bash -c, so that it may redirect) with the CLI as $cli.
expect() {
  local name=$1 status=$2 err=$3
  shift 3
  local got_err got_status
  got_err=$(cli=$cli bash -c "$*" 2>&1 >/dev/null)
  got_status=$?
  # The command's own stdout goes where it says; stderr is compared.
  if [[ $got_status != "$status" || $got_err != "$err" ]]; then
    echo "streams: $name: got status $got_status and stderr [$got_err]," \
      "wanted $status and [$err]" >&2
    failures=$((failures + 1))
  fi
}

full="korvalin-cli: write error: No space left on device"
expect "list to /dev/full" 1 "$full" '"$cli" -l demo.cil >/dev/full'
expect "json to /dev/full" 1 "$full" '"$cli" -l --json demo.cil >/dev/full'
expect "manifest to /dev/full" 1 "$full" '"$cli" --json -o out demo.cil >/dev/full'
expect "data to /dev/full" 1 "$full" '"$cli" -p demo.cil >/dev/full'
expect "help to /dev/full" 1 "$full" '"$cli" --help >/dev/full'
expect "closed stdout" 1 "korvalin-cli: write error: Bad file descriptor" '"$cli" -l demo.cil >&-'
# A reader that leaves early ends the run quietly, with status 1.
{
  printf 'S\0P\0L\0'
  head -c 14 /dev/zero
  printf '\0\0\2\0' # 128 KiB of data, more than a pipe holds
  head -c 131072 /dev/zero
  printf 'b\0i\0g\0\0\0'
} >big.cil
expect "closed pipe" 1 "" '"$cli" -p big.cil | head -c 1 >/dev/null; exit "${PIPESTATUS[0]}"'
expect "quiet run to /dev/full" 0 "" '"$cli" -q -o out demo.cil >/dev/full'

expect "missing package" 1 \
  "korvalin-cli: missing.cil: Cannot open file missing.cil: No such file or directory" \
  '"$cli" missing.cil'
mkdir -p taken/star.svg
expect "folder under a record's name" 1 \
  "korvalin-cli: demo.cil: Cannot create file star.svg: Is a directory (record at offset 64, stored name \"C:\\Clips\\Shapes\\star.svg\")" \
  '"$cli" -q -o taken demo.cil'
: >plain-file
expect "output folder is a file" 1 \
  "korvalin-cli: demo.cil: Cannot create file plain-file: Not a directory" \
  '"$cli" -o plain-file demo.cil'
expect "package from /dev/stdin" 1 \
  "korvalin-cli: /dev/stdin: /dev is no folder to write into; give -o DIR" \
  '"$cli" /dev/stdin <demo.cil'

# Standard output that is the package itself (opened for writing without
# truncating it, or for appending) is refused, as cat refuses its input as
# its output: the package stays as it was.
# So is standard output that is any package of the run, in every mode.
for run in '-p own.cil' '-l own.cil' '-l --json own.cil' '--json -o out own.cil' \
  '-o out own.cil' '-p demo.cil own.cil' '-l demo.cil own.cil'; do
  for redirection in '1<>own.cil' '>>own.cil'; do
    cp demo.cil own.cil
    status=0
    cli=$cli bash -c '"$cli" '"$run $redirection" 2>/dev/null || status=$?
    if ! cmp -s demo.cil own.cil || [[ $status == 0 ]]; then
      echo "streams: $run $redirection: status $status; changed or not refused" >&2
      failures=$((failures + 1))
    fi
  done
done
rm -rf own.cil out

# A plain file behind "-" is kept like a named package: a record named
# after it cannot replace it.
{
  printf 'S\0P\0L\0'
  head -c 14 /dev/zero
  printf '\1\0\0\0x'
  printf 'b\0.\0c\0i\0l\0\0\0'
} >a.cil
cp demo.cil b.cil
status=0
"$cli" -q -o . - a.cil <b.cil 2>/dev/null || status=$?
if ! cmp -s demo.cil b.cil || [[ $status == 0 ]]; then
  echo "streams: a record replaced the package read from standard input (status $status)" >&2
  failures=$((failures + 1))
fi
rm -f a.cil b.cil

# A package that is no plain file (a named pipe, what <(...) gives) is
# refused; the message says why, as it does for a folder.
mkfifo pipe.cil
got_err=$("$cli" -l pipe.cil 2>&1 >/dev/null)
[[ $got_err =~ ^"korvalin-cli: pipe.cil: Cannot open file pipe.cil: ".+ ]] ||
  { echo "streams: a named pipe as package: no reason in [$got_err]" >&2; failures=$((failures + 1)); }
rm -f pipe.cil

# Standard input: a pipe is spooled, a file is read in place.
listing=$("$cli" -l demo.cil)
[[ $(cat demo.cil | "$cli" -l -) == "$listing" ]] ||
  { echo "streams: listing from a pipe differs" >&2; failures=$((failures + 1)); }
[[ $("$cli" -l - <demo.cil) == "$listing" ]] ||
  { echo "streams: listing from a redirected file differs" >&2; failures=$((failures + 1)); }
cat demo.cil | "$cli" -q -d -o piped - || failures=$((failures + 1))
"$cli" -q -o direct demo.cil
diff -r direct piped/stdin >/dev/null ||
  { echo "streams: files from a pipe differ" >&2; failures=$((failures + 1)); }
[[ $(cat demo.cil | "$cli" -p -i 'star*' - | sha256sum) == $(sha256sum <direct/star.svg) ]] ||
  { echo "streams: -p from a pipe differs" >&2; failures=$((failures + 1)); }
[[ -z $(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'korvalin-cli-stdin-*' 2>/dev/null) ]] ||
  { echo "streams: a spool file was left behind" >&2; failures=$((failures + 1)); }

[[ $failures == 0 ]] || exit 1
echo "streams: full and closed stdout, reasons and standard input as expected"
