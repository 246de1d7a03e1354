#!/usr/bin/env bash
# Runs a Qt test program of the Windows build under Wine with the real "windows" platform on a
# virtual screen, in a Wine prefix of its own (its desktop belongs to that screen).
#   windows-platform-test.sh EXE WINE_PATH_FILE WORK_DIR
# Prints "SKIPPED: <reason>" when Wine or a virtual screen cannot be had.
set -euo pipefail
exe=$1
wine_path_file=$2
work=$3

for tool in wine Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH=$(cat "$wine_path_file")
export WINEPATH QT_QPA_PLATFORM=windows CORVANE_EXPECTED_PLATFORM=windows

source "$(dirname "$0")/xvfb.sh"
# The faces the window asks for, as in the test prefix.
source "$(dirname "$0")/wine-fonts.sh"
xvfb_pid=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb || { echo "SKIPPED: Xvfb cannot start a virtual screen"; exit 0; }
mkdir -p "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1 || { echo "SKIPPED: Wine cannot start a prefix"; exit 0; }
map_windows_fonts
wine "$exe"
