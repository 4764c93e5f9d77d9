#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds the metafile converter's libFuzzer target with clang into build-fuzz/
# and fuzzes for SECONDS (default: KORVALIN_FUZZ_SECONDS, else 600), starting
# from the saved corpus. New inputs go to build-fuzz/new-metafile-corpus; a
# failing input is written to build-fuzz/ as crash-*, to be saved under
# fuzz/metafile_regressions/ with a name that says what broke.
#
#   fuzz/run-metafile-fuzzer.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${KORVALIN_FUZZ_SECONDS:-600}}

# shellcheck source=scripts/lib/apt.sh
. scripts/lib/apt.sh
korvalin_apt_install cmake make clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVALIN_FUZZ=ON -DKORVALIN_BUILD_GUI=OFF -DBUILD_TESTING=OFF -DKORVALIN_BUILD_BENCH=OFF
cmake --build build-fuzz --target korvalin-metafile-fuzzer --parallel "$(nproc)"

mkdir -p build-fuzz/new-metafile-corpus
cd build-fuzz
./fuzz/korvalin-metafile-fuzzer -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -rss_limit_mb=1024 -print_final_stats=1 new-metafile-corpus ../fuzz/metafile_corpus \
  ../fuzz/metafile_regressions
