#!/bin/bash
# Cross-builds the extraction library, korvalin-cli and their tests for
# 64-bit Windows with mingw-w64 and runs the tests under wine. Needs Debian's
# g++-mingw-w64-x86-64 and wine64, installed here where apt-get is at hand.
set -euo pipefail
cd "$(dirname "$0")/.."

if command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends cmake make binutils g++-mingw-w64-x86-64 wine64 \
    googletest libcli11-dev nlohmann-json3-dev >/dev/null
fi

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKORVALIN_BUILD_GUI=OFF -DKORVALIN_BUILD_BENCH=OFF \
  ${KORVALIN_CMAKE_ARGS:-}
cmake --build build-windows --parallel "$(nproc)"

# The version resource is in the program.
resource=$(strings -n 3 -el build-windows/cli/korvalin-cli.exe)
for value in FileDescription Korvalin FileVersion 1.0.0.12 ProductVersion 1.0; do
  grep -qx "$value" <<<"$resource" ||
    { echo "korvalin-cli.exe: no '$value' in its version resource" >&2; exit 1; }
done

export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all
ctest --test-dir build-windows --output-on-failure
