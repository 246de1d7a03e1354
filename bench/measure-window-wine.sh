#!/usr/bin/env bash
# Open Log of the synthetic capture in the Windows window under Wine against the Linux window,
# in the same session: both offscreen, the runs taken in turns (Linux, then Wine) so that the
# load of a shared machine falls on both alike; the median of RUNS runs each. Open Log is
# timed inside the process, from the click until the results are shown and the capture view
# is painted at the mapping table, so Wine's start-up is not counted.
#
#   bench/measure-window-wine.sh [BUILD_DIR] [WINDOWS_BUILD_DIR]   (build/ build-win/;
#                                                                  RUNS=7 SIZE_MB=100;
#                                                                  SKIP_BUILD=1 measures the
#                                                                  programs as they are)
#
# The folders are relative to the checkout or absolute. Then Open Log's parts one by one
# (corvane-window-bench phases) on both systems: fresh memory, reading the file, the line index,
# the whole capture text as Open Log takes it, the reader and the view's paint.
#
# The Windows build needs the window (a Qt for Windows, see scripts/test.sh) and is configured
# here with -DCORVANE_BENCH=ON for corvane-window-bench.exe. Wine runs in a prefix of its own
# (WINDOWS_BUILD_DIR/bench-wine-prefix) with the Windows faces mapped as in the test prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
win=${2:-build-win}
runs=${RUNS:-7}
mb=${SIZE_MB:-100}

case $win in
/*) ;;
*) win=$PWD/$win ;;
esac
if [ -z "${SKIP_BUILD:-}" ]; then
    cmake --build "$build" --target corvane-window-bench corvane-make-capture >/dev/null
    cmake -S . -B "$win" -DCORVANE_BENCH=ON >/dev/null
    cmake --build "$win" --target corvane-window-bench >/dev/null
fi
captures="$build/bench-captures"
mkdir -p "$captures"
file=$captures/capture-${mb}mb.log
[ -f "$file" ] || "$build/corvane-make-capture" "$file" "$mb"
cat "$file" >/dev/null # warm the cache

export WINEPREFIX=$win/bench-wine-prefix WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml="
WINEPATH=$(cat "$win/wine-dll-path.txt")
export WINEPATH
unset DISPLAY WAYLAND_DISPLAY
if [ ! -d "$WINEPREFIX" ]; then
    wine wineboot --init >/dev/null 2>&1
    source tests/wine/wine-fonts.sh
    map_windows_fonts
    # Wine hands no QT_* variable to a Windows program: the platform goes through the prefix.
    wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
fi
wine_file="Z:$(realpath "$file" | tr / '\\')"

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# value KEY LINE: the number after KEY in a line of "key value" pairs.
value() {
    awk -v key="$1" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' <<<"$2"
}

linux_ms=() wine_ms=() linux_line="" wine_line=""
for _ in $(seq "$runs"); do
    linux_line=$(QT_QPA_PLATFORM=offscreen "$build/corvane-window-bench" open "$file" 2>/dev/null)
    linux_ms+=("$(value open_ms "$linux_line")")
    wine_line=$(wine "$win/corvane-window-bench.exe" open "$wine_file" 2>/dev/null | tr -d '\r')
    wine_ms+=("$(value open_ms "$wine_line")")
done
linux_phases=$(QT_QPA_PLATFORM=offscreen "$build/corvane-window-bench" phases "$file" 2>/dev/null)
wine_phases=$(wine "$win/corvane-window-bench.exe" phases "$wine_file" 2>/dev/null | tr -d '\r')
wineserver -k 2>/dev/null || true

linux_med=$(printf '%s\n' "${linux_ms[@]}" | median)
wine_med=$(printf '%s\n' "${wine_ms[@]}" | median)
awk -v bytes="$(stat -c %s "$file")" -v lines="$(value lines "$linux_line")" -v runs="$runs" \
    -v l="$linux_med" -v w="$wine_med" -v lall="${linux_ms[*]}" -v wall="${wine_ms[*]}" \
    -v lpeak="$(value open_peak_kib "$linux_line")" -v lempty="$(value empty_peak_kib "$linux_line")" \
    -v wpeak="$(value open_peak_kib "$wine_line")" -v wempty="$(value empty_peak_kib "$wine_line")" \
    -v wtop="$(value top_line "$wine_line")" -v ltop="$(value top_line "$linux_line")" 'BEGIN {
    printf "capture              %.1f MB (%d bytes), %d lines\n", bytes / 1e6, bytes, lines
    printf "Open Log, Linux      %8.1f ms (median of %d: %s)\n", l, runs, lall
    printf "Open Log, Wine       %8.1f ms (median of %d: %s)   %.2fx the Linux window\n", w, runs, wall, w / l
    printf "peak above empty     %8.1f MiB Linux, %.1f MiB Wine (peak working set)\n",
           (lpeak - lempty) / 1024, (wpeak - wempty) / 1024
    printf "top line after Open  %8d Linux, %d Wine\n", ltop, wtop
}'
printf '\nparts of Open Log (median of 5 each)     Linux ms    Wine ms   Wine / Linux\n'
for part in fresh:"fresh memory for the bytes" small:"fresh 4 KiB pages, first write" \
    again:"the same pages written again" read:"reading into touched memory" \
    index:"the line index (in memory)" text:"capture text as Open Log reads it" \
    load:"the reader" paint:"the view's paint at the table"; do
    key=${part%%:*}
    awk -v name="${part#*:}" -v l="$(value "${key}_ms" "$linux_phases")" \
        -v w="$(value "${key}_ms" "$wine_phases")" 'BEGIN {
        printf "%-38s %10.1f %10.1f %12.1fx\n", name, l, w, (l > 0 ? w / l : 0)
    }'
done
