#!/bin/bash
# Cross-builds the extraction library, korvalin-cli and their tests for
# 64-bit Windows with mingw-w64 and runs the tests under wine. Needs Debian's
# g++-mingw-w64-x86-64 and wine64 (scripts/setup.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKORVALIN_BUILD_GUI=OFF -DKORVALIN_BUILD_BENCH=OFF \
  ${KORVALIN_CMAKE_ARGS:-}
cmake --build build-windows --parallel "$(nproc)"

# The version resource is in the program.
strings -el build-windows/cli/korvalin-cli.exe | grep -qx '1.0.0.12' ||
  { echo "korvalin-cli.exe has no version resource" >&2; exit 1; }

export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
ctest --test-dir build-windows --output-on-failure
