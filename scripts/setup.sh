#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what the build and the tests need (Debian 12: as root, or as anyone
# once everything is there), then configures and builds everything into
# build/. Extra CMake arguments can be passed in KORVALIN_CMAKE_ARGS.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib/apt.sh

# The build, the window's toolkit, the tests and their X server (with
# dbus-x11, whose dbus-launch would start a session bus for a program that
# finds none: the window's test checks that it does not), and the tools that
# make and check the man pages, icons and Debian packages and that open a
# package the way a desktop does. AT-SPI and its Python bindings let a test
# read the window as a screen reader does; bubblewrap runs the thumbnailer
# in the sandbox a file manager gives it.
korvalin_apt_install \
  cmake make g++ pkg-config \
  libcli11-dev nlohmann-json3-dev nettle-dev libutf8proc-dev qt6-base-dev qt6-svg-dev libqt6svg6 qt6-gtk-platformtheme \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth xdotool openbox wmctrl x11-utils imagemagick tesseract-ocr tesseract-ocr-eng \
  dbus-daemon dbus-x11 at-spi2-core python3-pyatspi \
  fonts-dejavu-core fonts-liberation2 tmux \
  scdoc librsvg2-bin libxml2-utils zlib1g-dev man-db file \
  desktop-file-utils appstream shared-mime-info libglib2.0-bin xdg-utils mailcap \
  libfile-mimeinfo-perl bubblewrap \
  dpkg-dev debhelper lintian devscripts

# shellcheck disable=SC2086 # word splitting of the extra arguments is wanted
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release ${KORVALIN_CMAKE_ARGS:-}
cmake --build build --parallel "$(nproc)"
