#!/usr/bin/env bash
# The Windows window as a user sees it: makes the zip from build-win/ (scripts/test.sh builds it
# when a Qt for Windows is there), unzips it into a private Wine prefix whose Windows fonts map
# to the Liberation fonts, starts corvane.exe with a capture on a virtual screen with a window
# manager and saves screenshots of both pages, the chart, the Open Log dialog, the About box and
# the Connect dialog (the ports Wine's registry lists) into build-win/look-wine/ (SCALE=1.5 for a 150% screen, as on many Windows laptops).
#   scripts/look-wine.sh [CAPTURE]      (default: tests/fixtures/full_cassette.log)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/look-steps.sh
look_pause=2
capture=$(realpath "${1:-tests/fixtures/full_cassette.log}")
scale=${SCALE:-1}
work=$PWD/build-win/look-wine
out=$work/shots-$scale
rm -rf "$work/out" "$out"
mkdir -p "$out"
(cd "$work" && cpack --config "$PWD/../CPackConfig.cmake" -B "$work/out" >/dev/null)
zip=$(ls "$work"/out/CorvaneCalculator-*-win64.zip)

# The screen first: the prefix's desktop process keeps the display it was started with.
source tests/wine/xvfb.sh
trap 'kill "${app:-}" "${wm:-}" "${xvfb_pid:-}" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
start_xvfb
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
[ -d "$WINEPREFIX" ] || wine wineboot --init >/dev/null 2>&1
source tests/wine/wine-fonts.sh
map_windows_fonts
# Wine hands no QT_* variable to a Windows program: the scale goes through the registry.
wine reg add 'HKCU\Environment' /v QT_SCALE_FACTOR /d "$scale" /f >/dev/null 2>&1
folder=$WINEPREFIX/drive_c/Programs/$(basename "$zip" .zip)
rm -rf "$folder"
mkdir -p "$(dirname "$folder")"
unzip -q "$zip" -d "$(dirname "$folder")"

look_start_wm

# A fresh program folder: the window opens at its default place.
(cd "$folder" && exec wine ./corvane.exe "Z:${capture//\//\\}") &
app=$!
look_find_window
shot 1-input-page 4
look_pages_and_about 2
xdotool windowactivate --sync "$window" key alt+o
shot 6-open-log-dialog
xdotool key Escape
look_connect_dialog 7-connect-dialog
xdotool windowactivate --sync "$dialog" key Escape
look_close
wait "$app" || true
