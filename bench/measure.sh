#!/usr/bin/env bash
# Whole-process measurements of corvane-report on synthetic captures of 10 and 100 MB, against
# `wc -l` on the same file: median wall time of RUNS runs each (warm cache, the two programs
# taking turns), and peak memory (maximum resident set size).
#
#   bench/measure.sh [BUILD_DIR]        (default build/; RUNS=15 SIZES="10 100" to change)
#
# Targets: the report within 4x of `wc -l` (aim 2x); peak memory at most 1.2x the file size
# plus 30 MiB; cost linear in the file size.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-15}
sizes=${SIZES:-10 100}

if [ ! -x /usr/bin/time ]; then
    echo "needs /usr/bin/time (Debian package \"time\")" >&2
    exit 2
fi
cmake --build "$build" --target corvane-report corvane-make-capture >/dev/null
report="$build/corvane-report"
captures="$build/bench-captures"
mkdir -p "$captures"

# Wall time of one run of the command in microseconds, its output discarded.
micros() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# Peak resident set size of one run, in KiB.
peak_kib() {
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}

printf '%8s %10s %10s %12s %7s %9s %9s %9s\n' size lines "wc -l ms" "report ms" ratio "RSS MiB" "limit" "report/MB"
for mb in $sizes; do
    file="$captures/capture-${mb}mb.log"
    [ -f "$file" ] || "$build/corvane-make-capture" "$file" "$mb"
    bytes=$(stat -c %s "$file")
    cat "$file" >/dev/null # warm the cache
    "$report" "$file" >/dev/null
    wc_times=()
    report_times=()
    for _ in $(seq "$runs"); do
        wc_times+=("$(micros wc -l "$file")")
        report_times+=("$(micros "$report" "$file")")
    done
    wc_us=$(printf '%s\n' "${wc_times[@]}" | median)
    report_us=$(printf '%s\n' "${report_times[@]}" | median)
    rss=0
    for _ in 1 2 3; do
        kib=$(peak_kib "$report" "$file")
        [ "$kib" -gt "$rss" ] && rss=$kib
    done
    lines=$(wc -l <"$file")
    awk -v mb="$mb" -v lines="$lines" -v wc="$wc_us" -v rep="$report_us" -v rss="$rss" \
        -v bytes="$bytes" 'BEGIN {
        limit = (1.2 * bytes + 30 * 1048576) / 1048576
        printf "%6d MB %10d %10.1f %12.1f %6.2fx %9.1f %9.1f %7.2f ms\n",
               mb, lines, wc / 1000, rep / 1000, rep / wc, rss / 1024, limit, rep / 1000 / mb
    }'
done
