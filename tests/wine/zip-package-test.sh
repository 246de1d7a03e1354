#!/usr/bin/env bash
# The Windows package as a user gets it: makes the zip with CPack, unzips it into a fresh Wine
# prefix (nothing from the build tree on Wine's path), starts corvane.exe from there on a
# virtual screen with the real windows platform, waits for its window, closes it as a user
# does and checks that Corvane.ini and Corvane.htm were written beside the program.
#   zip-package-test.sh BUILD_DIR WORK_DIR
# Prints "SKIPPED: <reason>" when Wine or a virtual screen cannot be had.
set -euo pipefail
build=$1
work=$2

for tool in wine Xvfb xdotool unzip cpack; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null)
zip=$(ls "$work"/out/CorvaneCalculator-*-win64.zip)
echo "package: $(basename "$zip")"

# A private virtual screen, started before the prefix: Wine's desktop process, started with the
# prefix, takes the display it finds then, and a program started while it lives joins it
# (without a display it gets no window).
source "$(dirname "$0")/xvfb.sh"
xvfb_pid=""
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb || { echo "SKIPPED: Xvfb cannot start a virtual screen"; exit 0; }

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all,err+winediag WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
if ! wine wineboot --init >/dev/null 2>&1; then
    echo "SKIPPED: Wine cannot start a fresh prefix"
    exit 0
fi
programs=$WINEPREFIX/drive_c/Programs
mkdir -p "$programs"
unzip -q "$zip" -d "$programs"
folder=$programs/$(basename "$zip" .zip)
[ -f "$folder/corvane.exe" ] || { echo "corvane.exe is not at the top of the package folder"; exit 1; }
# The live port needs Qt Serial Port beside the program, as every other Qt DLL.
[ -f "$folder/Qt6SerialPort.dll" ] || { echo "Qt6SerialPort.dll is not in the package folder"; exit 1; }
# The programs and DLLs are stripped: no debugging sections (they tripled the package).
objdump=$(command -v x86_64-w64-mingw32-objdump || true)
if [ -n "$objdump" ]; then
    for binary in "$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll; do
        if "$objdump" -h "$binary" | grep -q ' \.debug_'; then
            echo "${binary#"$folder"/} in the package is not stripped"
            exit 1
        fi
    done
fi
echo "unpacked: $(du -sb "$folder" | cut -f1) bytes"

(cd "$folder" && exec wine ./corvane.exe 2>"$work/wine.log") &
program=$!
window=""
for _ in $(seq 120); do
    window=$(xdotool search --name "^Corvane Calculator" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    kill -0 "$program" 2>/dev/null || { echo "corvane.exe ended before its window showed"; exit 1; }
    sleep 0.5
done
if [ -z "$window" ]; then
    echo "no window of corvane.exe within 60 s; what Wine said:"
    tail -5 "$work/wine.log"
    exit 1
fi
echo "window shown: $(xdotool getwindowname "$window")"

# taskkill without /f asks the window to close (WM_CLOSE), as the close box does.
wine taskkill /im corvane.exe >/dev/null 2>&1 || true
for _ in $(seq 60); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$program" 2>/dev/null; then
    echo "corvane.exe did not end within 30 s of being asked to close"
    exit 1
fi
wait "$program" || { echo "corvane.exe exited with $?"; exit 1; }
program=""

for file in Corvane.ini Corvane.htm; do
    [ -s "$folder/$file" ] || { echo "$file was not written beside corvane.exe"; exit 1; }
done
echo "Corvane.ini:"
cat "$folder/Corvane.ini"
