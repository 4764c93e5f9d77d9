#!/bin/bash
# SPDX-License-Identifier: MIT
# Builds a libFuzzer target with clang into build-fuzz/ and fuzzes it for
# SECONDS (default: KORVALIN_FUZZ_SECONDS, else 600), starting from its saved
# corpus. TARGET is "extract" (the engine, the default) or "metafile" (the
# converter). New inputs go to build-fuzz/new-corpus (new-metafile-corpus); a
# failing input is written to build-fuzz/ as crash-*, to be saved under
# fuzz/regressions/ (fuzz/metafile_regressions/) with a name that says what
# broke.
#
#   fuzz/run-fuzzer.sh [TARGET] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
target=extract
if [[ ${1:-} == extract || ${1:-} == metafile ]]; then
  target=$1
  shift
fi
seconds=${1:-${KORVALIN_FUZZ_SECONDS:-600}}

# shellcheck source=scripts/lib/apt.sh
. scripts/lib/apt.sh
korvalin_apt_install cmake make clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVALIN_FUZZ=ON -DKORVALIN_BUILD_GUI=OFF -DBUILD_TESTING=OFF -DKORVALIN_BUILD_BENCH=OFF
cmake --build build-fuzz --target "korvalin-$target-fuzzer" --parallel "$(nproc)"

cd build-fuzz
if [[ $target == metafile ]]; then
  mkdir -p new-metafile-corpus
  ./fuzz/korvalin-metafile-fuzzer -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=1024 -print_final_stats=1 new-metafile-corpus ../fuzz/metafile_corpus \
    ../fuzz/metafile_regressions
else
  mkdir -p new-corpus
  ./fuzz/korvalin-extract-fuzzer -max_total_time="$seconds" -max_len=65536 -timeout=20 \
    -print_final_stats=1 new-corpus ../fuzz/corpus ../fuzz/regressions
fi
