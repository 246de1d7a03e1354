#!/usr/bin/env bash
# The Windows window as a user sees it: makes the zip from build-win/ (scripts/test.sh builds it
# when a Qt for Windows is there), unzips it into a private Wine prefix whose Windows fonts map
# to the Liberation fonts, starts corvane.exe with a capture on a virtual screen with a window
# manager and saves screenshots of both pages, the chart, the Open Log and Save Record dialogs,
# the About box and the Connect dialog (the ports Wine's registry lists) into
# build-win/look-wine/ (SCALE=1.5 for a 150% screen, as on many Windows laptops).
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
source tests/wine/wine-fonts.sh
trap 'kill "${app:-}" "${wm:-}" "${xvfb_pid:-}" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
start_xvfb
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH QT_QPA_PLATFORM QT_PLUGIN_PATH
[ -d "$WINEPREFIX" ] || wine wineboot --init >/dev/null 2>&1
map_windows_fonts
# The scale as Windows sets it: the screen's dots per inch (96 at 100%), which Qt turns into its
# device pixel ratio. (QT_SCALE_FACTOR would scale Qt's drawing but not the system theme's, so
# check boxes and arrows would stay at their 100% size.) The prefix keeps its registry between
# runs: a QT_SCALE_FACTOR that an earlier version of this script left there is removed.
wine reg delete 'HKCU\Environment' /v QT_SCALE_FACTOR /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$(scaled 96)" /f \
    >/dev/null 2>&1
folder=$WINEPREFIX/drive_c/Programs/$(basename "$zip" .zip)
rm -rf "$folder"
mkdir -p "$(dirname "$folder")"
unzip -q "$zip" -d "$(dirname "$folder")"
# The live session's log goes beside the shots, never into the capture's folder.
printf '[Live]\r\nLogDir=Z:%s\r\n' "${out//\//\\}" >"$folder/Corvane.ini"

# COM12 of the prefix: one end of a pseudo-terminal pair; what the program sends to it is kept.
socat pty,raw,echo=0,link="$work/port" pty,raw,echo=0,link="$work/prober" &
socat=$!
trap 'kill "${app:-}" "${wm:-}" "${xvfb_pid:-}" "${reader:-}" "${socat:-}" 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [ -e "$work/port" ] && [ -e "$work/prober" ] && break
    sleep 0.1
done
ln -sfn "$(readlink -f "$work/port")" "$WINEPREFIX/dosdevices/com12"
cat "$work/prober" >"$work/received" &
reader=$!

look_start_wm

# The single-copy lock of a run that was stopped: under Wine its process number can belong to
# another live process after the prefix restarts, and the calculator would not start.
rm -f "$WINEPREFIX"/drive_c/users/*/Temp/PREVINST_*.lock
# A fresh program folder: the window opens at its default place.
(cd "$folder" && exec wine ./corvane.exe "Z:${capture//\//\\}") &
app=$!
look_find_window
shot 1-input-page 4
look_pages_and_about 2
look_save_record_dialog 6
xdotool windowactivate --sync "$window" key ctrl+shift+Tab # the session on the Input page
look_connect_dialog 8-connect-dialog
# A live session on COM12, one end of a pseudo-terminal pair; the prober is the other end. Wine
# hands the program no byte received on a pseudo-terminal, so the session shows only what is
# typed (sent to the prober, which gets it, and shown by the local echo).
xdotool key alt+r ctrl+a
xdotool type --delay 5 COM12
xdotool key alt+l Return # the local echo on, then Connect
shot 9-live-session
xdotool type --delay 20 "map 1"
xdotool key Return
shot 10-live-typed
xdotool key ctrl+Tab
shot 11-live-output-page
xdotool key ctrl+k # Disconnect
shot 12-after-session
echo "The prober received: $(od -An -c "$work/received" | tr -s ' ')"
xdotool windowactivate --sync "$window" key alt+o
# The system's dialog, titled with the instruction, closed as its close box would (Wine's
# dialog takes no Escape here).
opened=$(xdotool search --sync --onlyvisible --name '^Select the file containing' | head -1)
shot 13-open-log-dialog
xdotool windowactivate --sync "$opened" key alt+F4
look_close
wait "$app" || true
