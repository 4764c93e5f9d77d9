#!/bin/bash
# SPDX-License-Identifier: MIT
# Packs a Windows cross build for shipping: korvalin-VERSION-windows-x64.zip
# (both programs, the Windows readme and LICENSE) and, when makensis is
# installed, the installer korvalin-VERSION-windows-x64-setup.exe; SHA256SUMS
# beside them lists the SHA-256 of each.
#
#   build-packages.sh BUILD_DIR [OUTPUT_DIR]     (OUTPUT_DIR: BUILD_DIR/packages)
set -euo pipefail
build=$(realpath "$1")
output=$(realpath -m "${2:-$build/packages}")
source_dir=$(realpath "$(dirname "$0")/../..")

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ -n $version ]] || { echo "build-packages: no project version in $build" >&2; exit 1; }
name=korvalin-$version-windows-x64
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")

stage=$output/$name
rm -rf "$stage"
mkdir -p "$stage"
for program in "$build/korvalin.exe" "$build/cli/korvalin-cli.exe"; do
  [[ -f $program ]] || { echo "build-packages: $program is not built" >&2; exit 1; }
  cp "$program" "$stage/"
  [[ -z $strip ]] || "$strip" "$stage/$(basename "$program")"
done
# With Windows line ends, for any editor there.
sed 's/$/\r/' "$source_dir/packaging/windows/README-windows.txt" >"$stage/README-windows.txt"
# The licence comes with the sources; a tree without it ships without it.
[[ ! -f $source_dir/LICENSE ]] || cp "$source_dir/LICENSE" "$stage/"

rm -f "$output/$name.zip" "$output/$name-setup.exe" "$output/SHA256SUMS"
(cd "$output" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "build-packages: wrote $output/$name.zip"

if command -v makensis >/dev/null; then
  cp "$source_dir/packaging/windows/korvalin.ico" "$stage/"
  makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$output/$name-setup.exe" \
    "$source_dir/packaging/windows/korvalin.nsi"
  rm "$stage/korvalin.ico"
  echo "build-packages: wrote $output/$name-setup.exe"
else
  echo "build-packages: makensis is not installed; no installer" >&2
fi
rm -rf "$stage"

downloads=("$name.zip")
[[ ! -f $output/$name-setup.exe ]] || downloads+=("$name-setup.exe")
(cd "$output" && sha256sum "${downloads[@]}" >SHA256SUMS)
echo "build-packages: wrote $output/SHA256SUMS"
