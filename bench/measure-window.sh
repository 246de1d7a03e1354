#!/usr/bin/env bash
# Open Log of a synthetic capture in the real window (offscreen), against QPlainTextEdit's
# setPlainText and `wc -l` on the same file: median wall time of RUNS runs each (warm cache),
# and the window process's peak memory above the empty window's.
#
#   bench/measure-window.sh [BUILD_DIR]   (default build/; RUNS=5 PLAIN_RUNS=1 SIZE_MB=100)
#   CAPTURE=FILE bench/measure-window.sh  the same with FILE instead of the synthetic capture,
#                                         such as a huge table from bench/make-table-capture.sh
#
# Targets: Open Log to results within 0.5 s for 100 MB and at least 20x faster than the plain
# text edit; peak memory at most 1.3x the file size above the empty window's.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
plain_runs=${PLAIN_RUNS:-1}
mb=${SIZE_MB:-100}

cmake --build "$build" --target corvane-window-bench corvane-make-capture >/dev/null
bench="$build/corvane-window-bench"
captures="$build/bench-captures"
mkdir -p "$captures"
file=${CAPTURE:-$captures/capture-${mb}mb.log}
[ -n "${CAPTURE:-}" ] || [ -f "$file" ] || "$build/corvane-make-capture" "$file" "$mb"
bytes=$(stat -c %s "$file")
cat "$file" >/dev/null # warm the cache

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# value KEY LINE: the number after KEY in a line of "key value" pairs.
value() {
    awk -v key="$1" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' <<<"$2"
}

wc_ms=()
for _ in $(seq "$runs"); do
    start=$EPOCHREALTIME
    lines=$(wc -l <"$file")
    end=$EPOCHREALTIME
    wc_ms+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
done

open_ms=() extra_mib=() last=""
for _ in $(seq "$runs"); do
    last=$(QT_QPA_PLATFORM=offscreen "$bench" open "$file" 2>/dev/null)
    open_ms+=("$(value open_ms "$last")")
    extra_mib+=("$(awk -v o="$(value open_peak_kib "$last")" -v e="$(value empty_peak_kib "$last")" \
        'BEGIN { printf "%.1f", (o - e) / 1024 }')")
done

plain_ms=() plain_peak=0 # PLAIN_RUNS=0 skips the plain text edit
for _ in $(seq "$plain_runs"); do
    out=$(QT_QPA_PLATFORM=offscreen "$bench" plain "$file" 2>/dev/null)
    plain_ms+=("$(value plain_ms "$out")")
    plain_peak=$(value peak_kib "$out")
done

wc_med=$(printf '%s\n' "${wc_ms[@]}" | median)
open_med=$(printf '%s\n' "${open_ms[@]}" | median)
plain_med=$(printf '%s\n' "${plain_ms[@]}" | median)
extra_max=$(printf '%s\n' "${extra_mib[@]}" | sort -n | tail -n 1)

awk -v mb="$mb" -v bytes="$bytes" -v lines="$lines" -v wc="$wc_med" -v open="$open_med" \
    -v plain="$plain_med" -v extra="$extra_max" -v plainpeak="$plain_peak" \
    -v empty="$(value empty_peak_kib "$last")" -v jump="$(value slowest_jump_ms "$last")" \
    -v find="$(value find_missing_ms "$last")" -v findshort="$(value find_short_missing_ms "$last")" \
    -v top="$(value top_line "$last")" -v copy="$(value copy_all_ms "$last")" \
    -v copypeak="$(value copy_peak_kib "$last")" -v runs="$runs" 'BEGIN {
    filemib = bytes / 1048576
    printf "capture            %.1f MB (%d bytes), %d lines\n", bytes / 1e6, bytes, lines
    printf "wc -l              %8.1f ms (median of %d)\n", wc, runs
    printf "Open Log to shown  %8.1f ms (median of %d)   target <= 500 ms: %s\n", open, runs,
           (open <= 500 ? "met" : "MISSED")
    printf "setPlainText       %8.1f ms                 %.0fx slower; target >= 20x: %s\n",
           plain, plain / open, (plain / open >= 20 ? "met" : "MISSED")
    printf "peak memory        %8.1f MiB above the empty window (%.1f MiB) = %.2fx the file; target <= 1.3x: %s\n",
           extra, empty / 1024, extra / filemib, (extra / filemib <= 1.3 ? "met" : "MISSED")
    printf "setPlainText peak  %8.1f MiB\n", plainpeak / 1024
    printf "slowest jump       %8.2f ms (scroll to a random line and paint, worst of 200)\n", jump
    printf "top line after it  %8d (the line above the last mapping header)\n", top
    printf "find, not found    %8.1f ms (whole capture, 27 characters), %.1f ms (3 characters)\n", find, findshort
    printf "copy everything    %8.1f ms (Ctrl+A, Ctrl+C), peak then %.1f MiB\n", copy, copypeak / 1024
}'
