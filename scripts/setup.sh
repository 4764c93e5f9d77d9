#!/bin/sh
# Installs what the build and the tests need (Debian 12, as root), then
# configures and builds everything into build/. Extra CMake arguments can be
# passed in KORVALIN_CMAKE_ARGS.
set -eu
cd "$(dirname "$0")/.."

if command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends \
    cmake make g++ pkg-config dpkg-dev \
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev \
    qt6-base-dev fonts-dejavu-core fonts-liberation2 \
    xvfb xauth xdotool imagemagick tesseract-ocr tesseract-ocr-eng \
    >/dev/null
fi

# shellcheck disable=SC2086 # word splitting of the extra arguments is wanted
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${KORVALIN_CMAKE_ARGS:-}
cmake --build build --parallel "$(nproc)"
