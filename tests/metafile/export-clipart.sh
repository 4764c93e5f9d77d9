#!/bin/bash
# SPDX-License-Identifier: MIT
# Re-makes the committed metafile exports of the drawings in clipart/: for
# each NAME.svg, NAME.emf and NAME.wmf (placeable) with Inkscape. Run by hand
# when the drawings change; neither the build nor the tests need Inkscape.
#
#   tests/metafile/export-clipart.sh
set -euo pipefail
cd "$(dirname "$0")/clipart"
command -v inkscape >/dev/null || {
  echo "inkscape is needed to re-make the exports (apt-get install inkscape)" >&2
  exit 1
}
for svg in *.svg; do
  name=${svg%.svg}
  inkscape "$svg" --export-type=emf --export-filename="$name.emf" >/dev/null 2>&1
  inkscape "$svg" --export-type=wmf --export-filename="$name.wmf" >/dev/null 2>&1
done
