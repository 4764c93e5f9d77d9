#!/bin/bash
# SPDX-License-Identifier: MIT
# Cross-builds both programs and their tests for 64-bit Windows with
# mingw-w64 (the window on the Win32 API), packs the zip and the installer,
# and runs the tests under wine: the unit and CLI tests, the window end to
# end in Xvfb with openbox, and the installer. Installs what it needs where
# apt-get is at hand.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source=scripts/lib/apt.sh
. scripts/lib/apt.sh
korvalin_apt_install cmake make binutils g++-mingw-w64-x86-64 wine64 googletest libcli11-dev \
  nlohmann-json3-dev xvfb openbox xdotool x11-utils xclip nsis imagemagick tesseract-ocr \
  tesseract-ocr-eng

# A prefix of the build's own, for the build's demo package and the tests.
export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
mkdir -p build-windows

# KORVALIN_CMAKE_ARGS: more options, split at spaces.
read -ra extra_args <<<"${KORVALIN_CMAKE_ARGS:-}"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKORVALIN_BUILD_BENCH=OFF "${extra_args[@]}"
cmake --build build-windows --parallel "$(nproc)"

# The version resource is in both programs, each with its own description.
for program in "build-windows/korvalin.exe:Korvalin" \
  "build-windows/cli/korvalin-cli.exe:Korvalin command line"; do
  description=${program#*:}
  program=${program%%:*}
  resource=$(strings -n 3 -el "$program")
  for value in FileDescription "$description" FileVersion 1.0.0.12 ProductVersion 1.0 \
    CompanyName "Korvalin developers" LegalCopyright \
    "Copyright (c) Korvalin developers, MIT licence"; do
    grep -qxF "$value" <<<"$resource" ||
      { echo "$program: no '$value' in its version resource" >&2; exit 1; }
  done
done

bash packaging/windows/build-packages.sh build-windows

started=$(date +%s)
ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)"
echo "windows-check: the tests under wine took $(($(date +%s) - started)) s"
