#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what the build and the tests need (Debian 12: as root, or as anyone
# once everything is there), then configures and builds everything into
# build/. Extra CMake arguments can be passed in KORVALIN_CMAKE_ARGS.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib/apt.sh

# The build, the window's toolkit, the tests and their X server, and the
# tools that make and check the man pages, icons and Debian packages.
korvalin_apt_install \
  cmake make g++ pkg-config \
  libcli11-dev nlohmann-json3-dev nettle-dev qt6-base-dev libqt6svg6 qt6-gtk-platformtheme \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth xdotool openbox wmctrl x11-utils imagemagick tesseract-ocr tesseract-ocr-eng \
  fonts-dejavu-core fonts-liberation2 \
  scdoc librsvg2-bin libxml2-utils zlib1g-dev man-db file \
  desktop-file-utils appstream shared-mime-info libglib2.0-bin xdg-utils \
  dpkg-dev debhelper lintian

# shellcheck disable=SC2086 # word splitting of the extra arguments is wanted
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${KORVALIN_CMAKE_ARGS:-}
cmake --build build --parallel "$(nproc)"
