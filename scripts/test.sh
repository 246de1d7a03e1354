#!/usr/bin/env bash
# Installs what is missing and checks that every C++ file is formatted as .clang-format says;
# builds into build/ and runs every test; then runs the tests once
# more in an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/); then builds the
# analysis and corvane-report.exe for Windows (build-win/) and runs their tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== Format"
# A file clang-format would change fails the run: format it with clang-format -i.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run --Werror
fi

echo "== Release build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Sanitizer build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
      -DCORVANE_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== Windows build (MinGW-w64) and its tests under Wine"
cmake -S . -B build-win -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
cmake --build build-win -j "$jobs"
ctest --test-dir build-win --output-on-failure -j "$jobs"
# The tests leave a wineserver behind for a few seconds; let it end before the script does.
WINEPREFIX="$PWD/build-win/wine-prefix" wineserver -w 2>/dev/null || true
