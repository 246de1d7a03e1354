#!/usr/bin/env bash
# Builds the reader fuzzer with clang (AddressSanitizer, UndefinedBehaviorSanitizer) into
# build-fuzz/ and runs it on fuzz-corpus/reader, seeded from tests/fixtures.
#
#   fuzz/run.sh [SECONDS]       (default 600; extra libFuzzer flags in FUZZ_FLAGS)
#
# A finding is written to build-fuzz/ as crash-*, leak-* or timeout-*; replay it with
# build-fuzz/corvane-fuzz-reader FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
source scripts/setup.sh
corvane_install "${corvane_fuzz_packages[@]}"
corvane_install "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_FUZZ=ON -DCORVANE_GUI=OFF \
      -DBUILD_TESTING=OFF -DCORVANE_BENCH=OFF >/dev/null
cmake --build build-fuzz --target corvane-fuzz-reader

corpus=fuzz-corpus/reader
mkdir -p "$corpus"
cp -n tests/fixtures/*.log "$corpus"/ 2>/dev/null || true

cd build-fuzz
# shellcheck disable=SC2086
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ./corvane-fuzz-reader \
    -max_total_time="$seconds" -dict=../fuzz/reader.dict -max_len=8192 -timeout=10 \
    -print_final_stats=1 ${FUZZ_FLAGS:-} "../$corpus"
