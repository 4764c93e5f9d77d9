#!/bin/bash
# SPDX-License-Identifier: MIT
# korvalin-thumbnailer leaves nothing behind but its thumbnail: run outside
# any sandbox with a scratch home (holding a font of its own, for which a
# font cache could be made), scratch XDG folders and TMPDIR, and no session
# runtime folder (XDG_RUNTIME_DIR), for which Qt would make one under TMPDIR.
#   leaves_nothing.sh THUMBNAILER MAKE_FIXTURE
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

mkdir -p "$work/in" "$work/out" "$work/home/.local/share/fonts" "$work/tmp"
"$make_fixture" "$work/in"
font=$(fc-match -f '%{file}' sans-serif 2>/dev/null || true)
[[ -f $font ]] && cp "$font" "$work/home/.local/share/fonts/"
before=$(cd "$work" && find home tmp | sort)

for input in pictures.cil red.wmf empty.cil; do
  env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} \
    "$thumbnailer" -s 128 "$work/in/$input" "$work/out/$input.png" 2>/dev/null || true
done

after=$(cd "$work" && find home tmp | sort)
[[ $after == "$before" ]] || fail "left behind: $(comm -13 <(echo "$before") <(echo "$after"))"
entries=$(find "$work/out" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')
[[ $entries == "pictures.cil.png red.wmf.png " ]] || fail "the output folder holds: $entries"
exit $status
