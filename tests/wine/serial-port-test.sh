#!/usr/bin/env bash
# The live port of the Windows build under Wine: a linked pair of pseudo-terminals (socat), one
# end behind COM12 of a prefix of its own, the test program connects to "com12" and types; the
# other end must receive exactly that, with the CR that Enter sends.
#   serial-port-test.sh EXE WINE_PATH_FILE WORK_DIR
# Prints "SKIPPED: <reason>" when Wine or socat cannot be had.
set -euo pipefail
exe=$1
wine_path_file=$2
work=$3

for tool in wine socat; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 0; }
done
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH=$(cat "$wine_path_file")
export WINEPATH QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY

socat_pid=""
reader_pid=""
cleanup() {
    [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null || true
    [ -n "$socat_pid" ] && kill "$socat_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
wine wineboot --init >/dev/null 2>&1 || { echo "SKIPPED: Wine cannot start a prefix"; exit 0; }

socat pty,raw,echo=0,link="$work/port" pty,raw,echo=0,link="$work/prober" &
socat_pid=$!
for _ in $(seq 50); do
    [ -e "$work/port" ] && [ -e "$work/prober" ] && break
    sleep 0.1
done
[ -e "$work/port" ] || { echo "socat made no pseudo-terminal pair"; exit 1; }
ln -sfn "$(readlink -f "$work/port")" "$WINEPREFIX/dosdevices/com12"
cat "$work/prober" >"$work/received" &
reader_pid=$!

log=$work/test.log
status=0
CORVANE_TEST_COM_PORT=com12 wine "$exe" -o "Z:$log,txt" || status=$?
cat "$log" 2>/dev/null || true
[ "$status" -eq 0 ] || { echo "the test program failed under Wine (exit $status)"; exit 1; }
sleep 0.5
received=$(od -An -c "$work/received" | tr -s ' ')
expected=$(printf 'map 1\r' | od -An -c | tr -s ' ')
echo "received behind COM12:$received"
[ "$received" = "$expected" ] || { echo "expected:$expected"; exit 1; }
