#!/usr/bin/env bash
# Starts the calculator on a virtual screen with a window manager, opens a capture through the
# Open Log dialog and saves screenshots of the window into build/look/ to look at: the start,
# the dialog, the Input, Output and Chart pages, the Output page's context menu and the About
# box.
#   scripts/look.sh [CAPTURE]      (default: tests/fixtures/full_cassette.log)
# SCALE=1.5 for a 150% screen (QT_SCALE_FACTOR), shots then in build/look/scale-1.5/;
# LOOK_SCREEN=WxH for the screen's size (1024x768); LOOK_FRESH=1 starts without build/Corvane.ini,
# so the window opens at its default place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
corvane_install "${corvane_look_packages[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target corvane

capture=$(realpath "${1:-tests/fixtures/full_cassette.log}")
scale=${SCALE:-1}
out=build/look
[ "$scale" = 1 ] || out=build/look/scale-$scale
mkdir -p "$out"
[ "${LOOK_FRESH:-0}" = 1 ] && rm -f build/Corvane.ini
export DISPLAY=:${CORVANE_LOOK_DISPLAY:-99}

Xvfb "$DISPLAY" -screen 0 "${LOOK_SCREEN:-1024x768}x24" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${app:-}" "${wm:-}" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
if [ "$scale" = 1 ]; then
    build/corvane &
else
    QT_SCALE_FACTOR=$scale build/corvane &
fi
app=$!

shot() { sleep 1; import -window root "$out/$1.png"; echo "$out/$1.png"; }
# Design pixels as the screen has them at this scale.
scaled() { awk -v v="$1" -v s="$scale" 'BEGIN { printf "%d", v * s }'; }

window=$(xdotool search --sync --onlyvisible --name '^Corvane Calculator$' | head -1)
shot 1-start
xdotool windowactivate --sync "$window" key alt+o
xdotool search --sync --onlyvisible --name '^Open Data Capture File$' >/dev/null
shot 2-open-log-dialog
xdotool type --delay 5 "$capture"
xdotool key Return
shot 3-input-page
xdotool windowactivate --sync "$window" key ctrl+Tab
shot 4-output-page
xdotool key ctrl+Tab
shot 5-chart-page
xdotool key ctrl+shift+Tab
# The Output page's context menu: right-click the results panel left of its labels (it lies
# above the bottom panel of 35 pixels and is 91 high), then its About entry by its key.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" "$(scaled 40)" $((HEIGHT - $(scaled 80))) click 3
shot 6-context-menu
xdotool key a
about=$(xdotool search --sync --onlyvisible --name '^About Corvane Calculator$' | head -1)
shot 7-about-box
xdotool windowactivate --sync "$about" key Return
sleep 1
xdotool windowactivate --sync "$window" key alt+c
wait "$app"
echo "Settings written at exit:"
cat build/Corvane.ini
