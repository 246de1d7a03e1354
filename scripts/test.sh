#!/usr/bin/env bash
# Installs what is missing and checks that every C++ file is formatted as .clang-format says;
# builds into build/ and runs every test; then runs the tests once
# more in an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/); then builds the
# analysis and corvane-report.exe for Windows (build-win/), and the window too when there is a
# Qt for Windows, and runs their tests under Wine. Every build treats a warning as an error.
#   scripts/test.sh           everything (20 minutes and more)
#   scripts/test.sh --quick   the format check, the Release build and its tests (minutes)
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
case "${1:-}" in
    "") ;;
    --quick) quick=1 ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac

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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
if [ "$quick" = 1 ]; then
    exit 0
fi

echo "== Sanitizer build and tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON \
      -DCORVANE_BENCH=OFF -DCORVANE_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
# intercept_tls_get_addr=0: this compiler's sanitizer runtime takes a dynamic TLS block that
# happens to start at a certain offset in its page for an old C library's block with a header,
# and reads a bogus range from before it (google/sanitizers#1322; seen: "DTLS 10 at
# 0x000000003f56-0x000800005058"). Scanning that range at exit crashed LeakSanitizer's tracer
# ("Tracer caught signal 11") after every test function had passed; whether it happens
# depends only on where the heap puts the block. Leaks are still found.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== Windows build (MinGW-w64) and its tests under Wine"
# The Qt for Windows: CORVANE_QT_WINDOWS when set, else the prebuilt one beside the checkout
# (shared/, read-only), unpacked into the build folder: the base, then Serial Port on top of it.
# Each has its stamp, so a qt6-win unpacked before Serial Port was needed gets it added.
qt_windows=${CORVANE_QT_WINDOWS:-}
qt_tarball=../shared/qt6-windows/qt6-base-6.4.2-mingw64-posix.tar.xz
qt_serialport_tarball=../shared/qt6-windows/qt6-serialport-6.4.2-mingw64-posix.tar.xz
if [ -z "$qt_windows" ] && [ -f "$qt_tarball" ] && [ -f "$qt_serialport_tarball" ]; then
    qt_windows=$PWD/build-win/qt6-win
    stamp=build-win/qt6-win.unpacked
    serialport_stamp=build-win/qt6-win.serialport.unpacked
    if [ ! -f "$stamp" ] || [ "$qt_tarball" -nt "$stamp" ]; then
        rm -rf "$qt_windows" "$stamp" "$serialport_stamp"
        mkdir -p build-win
        tar -xf "$qt_tarball" -C build-win
        touch "$stamp"
    fi
    if [ ! -f "$serialport_stamp" ] || [ "$qt_serialport_tarball" -nt "$serialport_stamp" ]; then
        tar -xf "$qt_serialport_tarball" -C build-win
        touch "$serialport_stamp"
    fi
fi
if [ -n "$qt_windows" ]; then
    window_options=(-DCORVANE_GUI=ON "-DCORVANE_QT_WINDOWS=$qt_windows")
else
    window_options=(-DCORVANE_GUI=OFF -DCORVANE_QT_WINDOWS=)
    echo "Windows window skipped: no Qt for Windows (make one with" \
         "scripts/build-qt-windows.sh PREFIX, then set CORVANE_QT_WINDOWS=PREFIX)"
fi
cmake -S . -B build-win -G Ninja --no-warn-unused-cli -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCORVANE_WERROR=ON \
      "${window_options[@]}" >/dev/null
cmake --build build-win -j "$jobs"
# Under Wine a test that starts second processes can miss its wait on a busy machine (the
# single-instance test, about one run in three with the machine loaded): a failing test gets
# one more run, and a real fault fails both.
ctest --test-dir build-win --output-on-failure -j "$jobs" --repeat until-pass:2
# The tests leave a wineserver behind for a few seconds; let it end before the script does.
WINEPREFIX="$PWD/build-win/wine-prefix" wineserver -w 2>/dev/null || true
