#!/usr/bin/env bash
# Starts the calculator on a virtual screen with a window manager, opens a capture through the
# Open Log dialog and saves screenshots of the window into build/look/ to look at: the start,
# the dialog, the Input, Output and Chart pages, the Output page's context menu and the About
# box, the Save Record dialog; then the Connect dialog and a live session on a pseudo-terminal
# (socat) that plays a prober printing a mapping table, its log written into build/look/.
#   scripts/look.sh [CAPTURE]      (default: tests/fixtures/full_cassette.log)
# SCALE=1.5 for a 150% screen (QT_SCALE_FACTOR), shots then in build/look/scale-1.5/;
# LOOK_SCREEN=WxH for the screen's size (1024x768); LOOK_FRESH=1 starts without build/Corvane.ini,
# so the window opens at its default place.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
source scripts/look-steps.sh
corvane_install "${corvane_look_packages[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target corvane

capture=$(realpath "${1:-tests/fixtures/full_cassette.log}")
scale=${SCALE:-1}
out=build/look
[ "$scale" = 1 ] || out=build/look/scale-$scale
mkdir -p "$out"
[ "${LOOK_FRESH:-0}" = 1 ] && rm -f build/Corvane.ini
# The live session's log goes beside the shots, never into the capture's folder.
if ! grep -qs '^\[Live\]' build/Corvane.ini; then
    printf '[Live]\nLogDir=%s\n' "$(realpath "$out")" >>build/Corvane.ini
fi
export DISPLAY=:${CORVANE_LOOK_DISPLAY:-99}

Xvfb "$DISPLAY" -screen 0 "${LOOK_SCREEN:-1024x768}x24" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${app:-}" "${wm:-}" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
look_start_wm
if [ "$scale" = 1 ]; then
    build/corvane &
else
    QT_SCALE_FACTOR=$scale build/corvane &
fi
app=$!

look_find_window
shot 1-start
xdotool windowactivate --sync "$window" key alt+o
xdotool search --sync --onlyvisible --name '^Open Data Capture File$' >/dev/null
shot 2-open-log-dialog
xdotool type --delay 5 "$capture"
xdotool key Return
shot 3-input-page
look_pages_and_about 4
look_save_record_dialog 8
# The table before the last as the comparison (Alt+M, then the next entry): the Output and Chart
# pages with it; a capture of one table has none, and the pages look as before.
xdotool windowactivate --sync "$window" key alt+m Down
shot 9c-output-compared
xdotool key ctrl+Tab
shot 9d-chart-compared
xdotool key ctrl+shift+Tab
# The live session: the port is one end of a pseudo-terminal pair, the prober the other.
socat pty,raw,echo=0,link="$out/port" pty,raw,echo=0,link="$out/prober" &
socat=$!
trap 'kill "${app:-}" "${wm:-}" "$xvfb" "${socat:-}" 2>/dev/null || true' EXIT
sleep 1
xdotool windowactivate --sync "$window" key ctrl+shift+Tab # the session on the Input page
look_connect_dialog 10-connect-dialog
# The port typed into the dialog's Port field; the log folder is the one set above.
xdotool key alt+r ctrl+a
xdotool type --delay 5 "$(readlink -f "$out/port")"
xdotool key Return
sleep 1
{
    cat "$capture"
    printf '> '
} >"$out/prober"
shot 11-live-session 2
xdotool key ctrl+Tab
shot 12-live-output-page
xdotool key ctrl+k # Disconnect
shot 13-after-session
look_close
wait "$app"
echo "Settings written at exit:"
cat build/Corvane.ini
