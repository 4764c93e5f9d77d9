#!/bin/bash
# SPDX-License-Identifier: MIT
# Every SVG the converter writes must be well-formed XML (xmllint) and be
# drawn by librsvg (rsvg-convert): the hand-made cases of the unit tests and
# the committed clip-art exports (placeable WMF, the same without the
# placeable header, and EMF).
#
#   check_svg_output.sh METAFILE_TO_SVG UNIT_TEST_PROGRAM CLIPART_FOLDER
set -euo pipefail
to_svg=$1 unit_tests=$2 clipart=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/cases"
KORVALIN_METAFILE_SVG_DIR="$scratch/cases" "$unit_tests" --gtest_filter='Records/*' >/dev/null
for wmf in "$clipart"/*.wmf; do
  name=$(basename "$wmf" .wmf)
  "$to_svg" "$wmf" "$scratch/cases/$name-placeable.svg"
  tail -c +23 "$wmf" >"$scratch/plain.wmf"
  "$to_svg" "$scratch/plain.wmf" "$scratch/cases/$name-plain.svg"
done
for emf in "$clipart"/*.emf; do
  "$to_svg" "$emf" "$scratch/cases/$(basename "$emf" .emf)-emf.svg"
done

count=0
failed=0
for svg in "$scratch"/cases/*.svg; do
  count=$((count + 1))
  if ! xmllint --noout "$svg"; then
    echo "not well-formed: $(basename "$svg")" >&2
    failed=1
  fi
  if ! rsvg-convert -w 64 -h 64 "$svg" -o "$scratch/drawn.png" 2>"$scratch/rsvg.err"; then
    echo "librsvg cannot draw $(basename "$svg"): $(cat "$scratch/rsvg.err")" >&2
    failed=1
  fi
done
[ "$count" -gt 30 ] || { echo "too few SVGs were made ($count)" >&2; exit 1; }
exit "$failed"
