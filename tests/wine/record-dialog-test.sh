#!/usr/bin/env bash
# The Windows user's day with the system's file dialogs: corvane.exe under Wine with the real
# "windows" platform on a virtual screen with a window manager, every dialog answered with keys
# as a user does. Save Record with the suggested name (Ctrl+S, Enter); a name typed kept when the
# file type changes; an ending typed choosing the type; the keyboard back in the window and in
# the grid after each dialog, saved or cancelled, and after Open Log; one dialog at a time; the
# PDF record with its bold face embedded.
#   record-dialog-test.sh EXE WINE_PATH_FILE FIXTURES WORK_DIR
# Prints "SKIPPED: <reason>" when Wine, a virtual screen or a window manager cannot be had, or
# when the prefix has no bold face of its own for the record's Arial (after every other check).
set -euo pipefail
exe=$1
wine_path_file=$2
fixtures=$3
work=$4

for tool in wine Xvfb xdotool openbox pdffonts; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH=$(cat "$wine_path_file")
export WINEPATH LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM QT_PLUGIN_PATH

source "$(dirname "$0")/xvfb.sh"
source "$(dirname "$0")/wine-fonts.sh"
xvfb_pid=""
wm=""
program=""
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb || { echo "SKIPPED: Xvfb cannot start a virtual screen"; exit 0; }
openbox >/dev/null 2>&1 &
wm=$!
mkdir -p "$WINEPREFIX"
wine wineboot --init >/dev/null 2>&1 || { echo "SKIPPED: Wine cannot start a prefix"; exit 0; }
map_windows_fonts

folder=$work/program
captures=$work/captures
rm -rf "$folder" "$captures"
mkdir -p "$folder" "$captures"
cp "$exe" "$folder/corvane.exe"
cp "$fixtures/full_cassette.log" "$captures/"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# The single-copy lock of a run that was stopped.
rm -f "$WINEPREFIX"/drive_c/users/*/Temp/PREVINST_*.lock

windows() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
fail() {
    echo "FAILED: $*"
    echo "windows on the screen:"
    for id in $(windows .); do echo "  $(xdotool getwindowname "$id" 2>/dev/null || true)"; done
    exit 1
}
# Waits up to 30 s until a window whose name matches is there (with "gone": is not); fails with
# WHY.
await() {
    local shown
    for _ in $(seq 60); do
        shown=$(windows "$1")
        if { [ -z "${3:-}" ] && [ -n "$shown" ]; } || { [ -n "${3:-}" ] && [ -z "$shown" ]; }; then
            return 0
        fi
        sleep 0.5
    done
    fail "$2"
}
await_gone() { await "$1" "$2" gone; }
# A key typed where the keyboard is, as a user types it: no window is named.
key() { xdotool key --delay 50 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }
no_error_box() {
    [ -z "$(windows '^Invalid character')" ] || fail "the dialog refused the name: $1"
    [ -z "$(windows '^Corvane Calculator$' | sed -n 2p)" ] || fail "an error box: $1"
}
save_dialog='^Save Record$'

(cd "$folder" && exec wine ./corvane.exe "$(windows_path "$captures/full_cassette.log")" \
    2>"$work/wine.log") &
program=$!
await '^Corvane Calculator$' "no window of corvane.exe within 30 s"
main=$(windows '^Corvane Calculator$' | head -1)
xdotool windowactivate --sync "$main"
sleep 1
key ctrl+Tab # the Output page, the keyboard in the grid

echo "Save Record with the suggested name: Ctrl+S, Enter"
key ctrl+s
await "$save_dialog" "Ctrl+S opened no Save Record dialog"
sleep 1
key Return
sleep 1
no_error_box "the suggested name"
await_gone "$save_dialog" "the Save Record dialog stayed open after Enter"
mapfile -t records < <(cd "$captures" && ls full_cassette-record-*.pdf 2>/dev/null)
[ "${#records[@]}" -eq 1 ] || fail "no record under the suggested name: $(ls "$captures")"
pdf=$captures/${records[0]}
echo "  saved ${records[0]}"
head -c 5 "$pdf" | grep -q '%PDF-' || fail "${records[0]} is not a PDF"

echo "The keyboard back in the grid: Down, Space ticks slot 2; Ctrl+S; a name typed with .txt"
key Down space
key ctrl+s
await "$save_dialog" "no key reached the window after the Save Record dialog"
sleep 1
key End shift+Home
type_text "W-manual.txt"
key Return
sleep 1
no_error_box "W-manual.txt"
await_gone "$save_dialog" "the Save Record dialog stayed open"
[ ! -e "$captures/W-manual.txt.pdf" ] || fail "W-manual.txt was saved as W-manual.txt.pdf"
[ -f "$captures/W-manual.txt" ] || fail "nothing saved as W-manual.txt: $(ls "$captures")"
head -1 "$captures/W-manual.txt" | grep -q '^Service record' || fail "W-manual.txt is no text record"
grep -q '^Ticked slots: 1, 2 ' "$captures/W-manual.txt" ||
    fail "the keys after the dialog did not reach the grid: $(grep '^Ticked' "$captures/W-manual.txt")"

echo "A name typed, then the text type: the name stays"
key ctrl+s
await "$save_dialog" "no key reached the window after the second Save Record dialog"
sleep 1
key End shift+Home
type_text "W-kept"
key Tab Down # the file type list: Text record
sleep 1
key Return
sleep 1
no_error_box "W-kept"
await_gone "$save_dialog" "the Save Record dialog stayed open"
[ -f "$captures/W-kept.txt" ] || fail "nothing saved as W-kept.txt: $(ls "$captures")"
head -1 "$captures/W-kept.txt" | grep -q '^Service record' || fail "W-kept.txt is no text record"
[ -z "$(cd "$captures" && ls full_cassette-record-*.txt 2>/dev/null)" ] ||
    fail "the type change put the suggested name back"

echo "Open Log, then the keyboard"
key ctrl+o
await '^Select the file containing' "no key reached the window: Ctrl+O opened no Open Log dialog"
sleep 1
type_text "$(windows_path "$captures/full_cassette.log")"
key Return
await_gone '^Select the file containing' "the Open Log dialog stayed open"
no_error_box "Open Log"

echo "Save Record cancelled, then one dialog at a time"
key ctrl+s
await "$save_dialog" "no key reached the window after the Open Log dialog"
sleep 1
key Escape
await_gone "$save_dialog" "Esc left the Save Record dialog open"
key ctrl+s
await "$save_dialog" "no key reached the window after a cancelled Save Record dialog"
dialog=$(windows "$save_dialog" | head -1)
# The window's keys while its dialog is open, sent to the window behind the dialog.
for shortcut in ctrl+s ctrl+o ctrl+k; do
    xdotool key --window "$main" "$shortcut"
    xdotool windowactivate "$main" 2>/dev/null || true
    key "$shortcut"
done
sleep 2
[ "$(windows "$save_dialog" | wc -l)" -eq 1 ] || fail "a second Save Record dialog opened"
[ -z "$(windows '^Select the file containing')" ] || fail "Open Log opened over Save Record"
[ -z "$(windows '^Connect to the Prober$')" ] || fail "Connect opened over Save Record"
xdotool windowactivate "$dialog" 2>/dev/null || true
sleep 1
key Escape
await_gone "$save_dialog" "Esc left the Save Record dialog open"

echo "Close (Alt+C)"
xdotool windowactivate "$main" 2>/dev/null || true
sleep 1
key alt+c
for _ in $(seq 60); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
done
kill -0 "$program" 2>/dev/null && fail "corvane.exe did not end after Alt+C"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || { tail -5 "$work/wine.log"; fail "corvane.exe exited with $status"; }

echo "The PDF record's faces:"
pdffonts "$pdf" | tail -n +3 | awk '{ print "  " $1 }'
if ! pdffonts "$pdf" | tail -n +3 | awk '{ print $1 }' | grep -qi 'bold'; then
    if ! bold_face_in_prefix; then
        echo "SKIPPED: the record's bold face is not checked: $bold_face_missing"
        exit 0
    fi
    fail "the PDF record embeds no bold face"
fi
echo "All checks passed."
