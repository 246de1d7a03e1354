#!/usr/bin/env bash
# Starts the calculator on a virtual screen with a window manager, opens a capture through the
# Open Log dialog and saves screenshots of the window into build/look/ to look at.
#   scripts/look.sh [CAPTURE]      (default: tests/fixtures/full_cassette.log)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
corvane_install "${corvane_look_packages[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target corvane

capture=$(realpath "${1:-tests/fixtures/full_cassette.log}")
out=build/look
mkdir -p "$out"
export DISPLAY=:${CORVANE_LOOK_DISPLAY:-99}

Xvfb "$DISPLAY" -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${app:-}" "${wm:-}" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
build/corvane &
app=$!

shot() { sleep 1; import -window root "$out/$1.png"; echo "$out/$1.png"; }

window=$(xdotool search --sync --onlyvisible --name '^Corvane Calculator$' | head -1)
shot 1-start
xdotool windowactivate --sync "$window" key alt+o
xdotool search --sync --onlyvisible --name '^Open Data Capture File$' >/dev/null
shot 2-open-log-dialog
xdotool type --delay 5 "$capture"
xdotool key Return
shot 3-input-page
# The Output tab, 77 by 52 pixels into the window; a capture that brings a note in the strip
# above the pages moves the tabs down (LOOK_TAB_Y=74 for a one-line note).
xdotool mousemove --window "$window" 77 "${LOOK_TAB_Y:-52}" click 1
shot 4-output-page
xdotool windowactivate --sync "$window" key alt+c
wait "$app"
echo "Settings written at exit:"
cat build/Corvane.ini
