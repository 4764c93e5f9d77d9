#!/bin/bash
# SPDX-License-Identifier: MIT
# The built korvalin-thumbnailer run as a file manager runs a thumbnailer:
# inside bubblewrap, with /usr read-only, every namespace of its own, a
# cleared environment and no home, the input bound read-only under another
# name and extension, and only the output's folder writable (the root of
# the sandbox is made read-only). Exit status 77, which ctest reports as
# skipped, when bubblewrap is missing or cannot make a sandbox here.
#   sandboxed.sh THUMBNAILER MAKE_FIXTURE
set -euo pipefail
thumbnailer=$1
make_fixture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "$*"
  status=1
}

if ! command -v bwrap >/dev/null; then
  echo "SKIPPED: bubblewrap (bwrap) is not installed"
  exit 77
fi
# What the desktop's thumbnailer sandbox gives a thumbnailer.
sandbox=(bwrap --ro-bind /usr /usr --symlink usr/lib /lib --symlink usr/lib64 /lib64
  --symlink usr/bin /bin --symlink usr/sbin /sbin
  --ro-bind-try /etc/ld.so.cache /etc/ld.so.cache --ro-bind-try /etc/fonts /etc/fonts
  --ro-bind-try /var/cache/fontconfig /var/cache/fontconfig
  --proc /proc --dev /dev --chdir / --unshare-all --die-with-parent --new-session
  --clearenv --setenv PATH /usr/bin)
# A sanitizer build's settings are the test's, not the desktop's: they pass.
for variable in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  [[ -z ${!variable:-} ]] || sandbox+=(--setenv "$variable" "${!variable}")
done
if ! "${sandbox[@]}" --remount-ro / /usr/bin/true 2>"$work/bwrap.err"; then
  echo "SKIPPED: bubblewrap cannot make a sandbox here: $(head -n 1 "$work/bwrap.err")"
  exit 77
fi

mkdir "$work/in" "$work/out"
"$make_fixture" "$work/in"

# thumbnail INPUT SIZE: runs the thumbnailer on INPUT, seen inside as
# /tmp/file-to-thumbnail.bin, writing /tmp/thumbnail/out.png ($work/out).
thumbnail() {
  "${sandbox[@]}" --ro-bind "$thumbnailer" /opt/korvalin-thumbnailer \
    --ro-bind "$1" /tmp/file-to-thumbnail.bin --bind "$work/out" /tmp/thumbnail \
    --remount-ro / \
    /opt/korvalin-thumbnailer -s "$2" /tmp/file-to-thumbnail.bin /tmp/thumbnail/out.png \
    2>"$work/err"
}

# check_png INPUT SIZE WIDTH HEIGHT COLOUR...: the thumbnail is written,
# alone, at WIDTH x HEIGHT, and shows each opaque COLOUR (#RRGGBBAA).
check_png() {
  local input=$1 size=$2 width=$3 height=$4
  shift 4
  rm -rf "$work/out"/* "$work/out"/.[!.]*
  local result=0
  thumbnail "$work/in/$input" "$size" || result=$?
  [[ $result -eq 0 ]] || { fail "$input: exit status $result: $(cat "$work/err")"; return; }
  [[ ! -s $work/err ]] || fail "$input: said on stderr: $(cat "$work/err")"
  local entries
  entries=$(ls -A "$work/out")
  [[ $entries == out.png ]] || fail "$input: the output folder holds: $entries"
  local described
  described=$(file -b "$work/out/out.png")
  [[ $described == "PNG image data, $width x $height, 8-bit/color RGBA"* ]] ||
    fail "$input: not a $width x $height RGBA PNG: $described"
  local pixels
  pixels=$(convert "$work/out/out.png" txt:-)
  grep -q '^0,0: .*#00000000' <<<"$pixels" || fail "$input: the corner is not transparent"
  for colour in "$@"; do
    grep -qF "$colour" <<<"$pixels" || fail "$input: no $colour pixel"
  done
}

check_png pictures.cil 128 128 62 '#FF0000FF' '#00FF00FF'
check_png red.wmf 256 256 128 '#FF0000FF'

# No picture: one line of reason, exit status 1, nothing written.
rm -rf "$work/out"/* "$work/out"/.[!.]*
result=0
thumbnail "$work/in/empty.cil" 128 || result=$?
[[ $result -eq 1 ]] || fail "empty.cil: exit status $result"
[[ $(wc -l <"$work/err") -eq 1 && $(cat "$work/err") == "korvalin-thumbnailer: "* ]] ||
  fail "empty.cil: not one line of reason: $(cat "$work/err")"
[[ -z $(ls -A "$work/out") ]] || fail "empty.cil: the output folder holds: $(ls -A "$work/out")"

exit $status
