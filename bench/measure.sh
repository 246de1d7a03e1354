#!/usr/bin/env bash
# Whole-process measurements of corvane-report on synthetic captures of 10 MB, 100 MB and 1 GB,
# against `wc -l` on the same file: median wall time of RUNS runs each (warm cache, the two
# programs taking turns), and peak memory (maximum resident set size; the pages of a mapped
# capture count).
#
#   bench/measure.sh [BUILD_DIR]   (default build/; RUNS=15, RUNS_1GB=9, SIZES="10 100 1000";
#                                   SKIP_BUILD=1 measures the programs as they are)
#
# Targets: the report within 2x of `wc -l`; peak memory at most 1.2x the file size plus 30 MiB;
# cost linear in the file size (1 GB / 100 MB within 12x). The captures are made under
# BUILD_DIR/bench-captures/ when missing: at 1 GB that is two files of 1 GB (the capture and
# the same without mapping tables).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-15}
runs_1gb=${RUNS_1GB:-9}
sizes=${SIZES:-10 100 1000}

source scripts/setup.sh
corvane_install "${corvane_bench_packages[@]}"
[ -n "${SKIP_BUILD:-}" ] || cmake --build "$build" --target corvane-report corvane-make-capture >/dev/null
report=${REPORT:-$build/corvane-report} # REPORT= another build, such as the one before a change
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

# measure NAME FILE RUNS: one row of the table.
measure() {
    local name=$1 file=$2 runs=$3
    local bytes lines wc_us report_us rss kib
    bytes=$(stat -c %s "$file")
    cat "$file" >/dev/null # warm the cache
    "$report" "$file" >/dev/null 2>&1 || true
    local wc_times=() report_times=()
    for _ in $(seq "$runs"); do
        wc_times+=("$(micros wc -l "$file")")
        report_times+=("$(micros "$report" "$file")")
    done
    wc_us=$(printf '%s\n' "${wc_times[@]}" | median)
    report_us=$(printf '%s\n' "${report_times[@]}" | median)
    rss=0
    for _ in 1 2 3; do
        kib=$(peak_kib "$report" "$file" || true)
        [ "$kib" -gt "$rss" ] && rss=$kib
    done
    lines=$(wc -l <"$file")
    echo "$name $report_us" >>"$results"
    awk -v name="$name" -v lines="$lines" -v wc="$wc_us" -v rep="$report_us" -v rss="$rss" \
        -v bytes="$bytes" 'BEGIN {
        limit = (1.2 * bytes + 30 * 1048576) / 1048576
        printf "%-16s %9.1f %9d %9.1f %10.1f %6.2fx %8.1f %8.1f %6.2fx\n", name, bytes / 1e6, lines,
               wc / 1000, rep / 1000, rep / wc, rss / 1024, limit, rss / 1024 / limit
    }'
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT
runs_for() { if [ "$1" -ge 1000 ]; then echo "$runs_1gb"; else echo "$runs"; fi; }
printf '%-16s %9s %9s %9s %10s %7s %8s %8s %7s\n' capture MB lines "wc -l ms" "report ms" ratio \
    "RSS MiB" "limit" "of lim"
for mb in $sizes; do
    file="$captures/capture-${mb}mb.log"
    [ -f "$file" ] || "$build/corvane-make-capture" "$file" "$mb"
    measure "${mb} MB" "$file" "$(runs_for "$mb")"
done
# The slowest path: no mapping table, so the reader searches the whole capture for one.
largest=$(printf '%s\n' $sizes | sort -n | tail -n 1)
plain="$captures/capture-${largest}mb-no-table.log"
[ -f "$plain" ] || grep -av -e 'waf#' -e 'Optical' "$captures/capture-${largest}mb.log" >"$plain"
measure "${largest} MB no map" "$plain" "$(runs_for "$largest")"

# Linear cost: the report's time from each size to the next against their sizes.
awk 'NF == 3 && $2 == "MB" { t[$1] = $3; order[n++] = $1 }
    END {
        for (i = 1; i < n; ++i)
            printf "report time %s MB / %s MB: %.1fx for %.0fx the size\n", order[i], order[i - 1],
                   t[order[i]] / t[order[i - 1]], order[i] / order[i - 1]
    }' "$results"
