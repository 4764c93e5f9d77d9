#!/bin/bash
# Builds the .deb with cpack, installs it into a scratch root and runs the
# installed korvalin-cli from there.
#   check_deb.sh BUILD_DIR WITH_GUI
set -euo pipefail
build=$1
with_gui=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb -x "$deb" "$work/root"

expected=(usr/bin/korvalin-cli)
if [[ $with_gui == ON ]]; then
  expected+=(usr/bin/korvalin usr/share/applications/korvalin.desktop
             usr/share/icons/hicolor/scalable/apps/korvalin.svg)
fi
for file in "${expected[@]}"; do
  [[ -f $work/root/$file ]] || { echo "not in the package: $file"; exit 1; }
done
version=$("$work/root/usr/bin/korvalin-cli" --version)
[[ $version == "korvalin-cli 1.0.0.12" ]] || { echo "installed korvalin-cli --version says '$version'"; exit 1; }
dpkg-deb -f "$deb" Package Version Depends
