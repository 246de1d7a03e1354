#!/usr/bin/env bash
# Open Log of synthetic captures of 10 MB, 100 MB and 1 GB in the real window (offscreen),
# against QPlainTextEdit's setPlainText and `wc -l` on the same file: median wall time of RUNS
# runs each (warm cache), and the window process's peak memory above the empty window's.
#
#   bench/measure-window.sh [BUILD_DIR]   (default build/; RUNS=5 SIZES="10 100 1000";
#                                          RUNS_1GB=3; PLAIN_RUNS=1 up to PLAIN_MAX_MB=100;
#                                          copying everything up to COPY_MAX_MB=100;
#                                          SKIP_BUILD=1 measures the programs as they are)
#   CAPTURE=FILE bench/measure-window.sh  the same with FILE instead of the synthetic captures,
#                                         such as a huge table from bench/make-table-capture.sh
#
# Targets: Open Log to results within 0.5 s for 100 MB and 1.5 s for 1 GB, at least 20x faster
# than the plain text edit; peak memory at most 1.3x the file size above the empty window's.
# The 1 GB capture (and its neighbour) are made under BUILD_DIR/bench-captures/ when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
runs_1gb=${RUNS_1GB:-3}
plain_runs=${PLAIN_RUNS:-1}
plain_max=${PLAIN_MAX_MB:-100}
copy_max=${COPY_MAX_MB:-100}
sizes=${SIZES:-10 100 1000}

[ -n "${SKIP_BUILD:-}" ] || cmake --build "$build" --target corvane-window-bench corvane-make-capture >/dev/null
bench="$build/corvane-window-bench"
captures="$build/bench-captures"
mkdir -p "$captures"

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# value KEY LINE: the number after KEY in a line of "key value" pairs.
value() {
    awk -v key="$1" '{ for (i = 1; i < NF; i += 2) if ($i == key) print $(i + 1) }' <<<"$2"
}

summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

# measure FILE MB RUNS: the block of figures for one capture, and its row of the summary.
measure() {
    local file=$1 mb=$2 n=$3
    local bytes lines
    bytes=$(stat -c %s "$file")
    cat "$file" >/dev/null # warm the cache

    local wc_ms=()
    for _ in $(seq "$n"); do
        local start=$EPOCHREALTIME
        lines=$(wc -l <"$file")
        local end=$EPOCHREALTIME
        wc_ms+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }')")
    done

    local copy_option=()
    awk -v b="$bytes" -v m="$copy_max" 'BEGIN { exit !(b > m * 1e6 * 1.001) }' && copy_option=(--no-copy)
    local open_ms=() extra_mib=() last=""
    for _ in $(seq "$n"); do
        last=$(QT_QPA_PLATFORM=offscreen "$bench" open "$file" "${copy_option[@]}" 2>/dev/null)
        open_ms+=("$(value open_ms "$last")")
        extra_mib+=("$(awk -v o="$(value open_peak_kib "$last")" -v e="$(value empty_peak_kib "$last")" \
            'BEGIN { printf "%.1f", (o - e) / 1024 }')")
    done

    local plain_ms=() plain_peak=0 # PLAIN_RUNS=0 skips the plain text edit
    if awk -v b="$bytes" -v m="$plain_max" 'BEGIN { exit !(b <= m * 1e6 * 1.001) }'; then
        for _ in $(seq "$plain_runs"); do
            local out
            out=$(QT_QPA_PLATFORM=offscreen "$bench" plain "$file" 2>/dev/null)
            plain_ms+=("$(value plain_ms "$out")")
            plain_peak=$(value peak_kib "$out")
        done
    fi

    local wc_med open_med plain_med extra_max
    wc_med=$(printf '%s\n' "${wc_ms[@]}" | median)
    open_med=$(printf '%s\n' "${open_ms[@]}" | median)
    plain_med=$( [ ${#plain_ms[@]} -gt 0 ] && printf '%s\n' "${plain_ms[@]}" | median || echo 0)
    extra_max=$(printf '%s\n' "${extra_mib[@]}" | sort -n | tail -n 1)
    echo "$mb $bytes $lines $wc_med $open_med $extra_max" >>"$summary"

    awk -v bytes="$bytes" -v lines="$lines" -v wc="$wc_med" -v open="$open_med" \
        -v plain="$plain_med" -v extra="$extra_max" -v plainpeak="$plain_peak" \
        -v empty="$(value empty_peak_kib "$last")" -v jump="$(value slowest_jump_ms "$last")" \
        -v find="$(value find_missing_ms "$last")" -v findshort="$(value find_short_missing_ms "$last")" \
        -v top="$(value top_line "$last")" -v copy="$(value copy_all_ms "$last")" \
        -v copypeak="$(value copy_peak_kib "$last")" -v runs="$n" \
        -v copied="${#copy_option[@]}" 'BEGIN {
        filemib = bytes / 1048576
        target = bytes > 200e6 ? 1500 : 500
        printf "capture            %.1f MB (%d bytes), %d lines\n", bytes / 1e6, bytes, lines
        printf "wc -l              %8.1f ms (median of %d)\n", wc, runs
        printf "Open Log to shown  %8.1f ms (median of %d)   %.1fx wc -l; target <= %d ms: %s\n", open,
               runs, open / wc, target, (open <= target ? "met" : "MISSED")
        if (plain > 0) {
            printf "setPlainText       %8.1f ms                 %.0fx slower; target >= 20x: %s\n",
                   plain, plain / open, (plain / open >= 20 ? "met" : "MISSED")
            printf "setPlainText peak  %8.1f MiB\n", plainpeak / 1024
        }
        printf "peak memory        %8.1f MiB above the empty window (%.1f MiB) = %.2fx the file; target <= 1.3x: %s\n",
               extra, empty / 1024, extra / filemib, (extra / filemib <= 1.3 ? "met" : "MISSED")
        printf "slowest jump       %8.2f ms (scroll to a random line and paint, worst of 200)\n", jump
        printf "top line after it  %8d (the line above the last mapping header)\n", top
        printf "find, not found    %8.1f ms (whole capture, 27 characters), %.1f ms (3 characters)\n", find, findshort
        if (copied == 0)
            printf "copy everything    %8.1f ms (Ctrl+A, Ctrl+C), peak then %.1f MiB\n", copy, copypeak / 1024
        printf "\n"
    }'
}

if [ -n "${CAPTURE:-}" ]; then
    measure "$CAPTURE" "$(stat -c %s "$CAPTURE" | awk '{ printf "%.0f", $1 / 1e6 }')" "$runs"
    exit 0
fi
for mb in $sizes; do
    file="$captures/capture-${mb}mb.log"
    [ -f "$file" ] || "$build/corvane-make-capture" "$file" "$mb"
    n=$runs
    [ "$mb" -ge 1000 ] && n=$runs_1gb
    measure "$file" "$mb" "$n"
done

printf '%-10s %8s %10s %9s %11s %7s %13s %7s\n' capture MB lines "wc -l ms" "Open Log ms" "x wc" \
    "peak MiB" "x file"
sort -n "$summary" | awk '{
    printf "%-10s %8.1f %10d %9.1f %11.1f %6.1fx %13.1f %6.2fx\n", $1 " MB", $2 / 1e6, $3, $4, $5,
           $5 / $4, $6, $6 / ($2 / 1048576)
    t[$1] = $5
} END {
    if ((100 in t) && (1000 in t))
        printf "Open Log 1 GB / 100 MB: %.1fx for 10x the size (linear: <= 12x)\n", t[1000] / t[100]
}'
