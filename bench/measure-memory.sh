#!/usr/bin/env bash
# Peak memory of corvane-report on captures whose bytes are few for what a careless reader
# builds from them: a mapping table of a million rows and one mapping row of 100 MB (50
# million tokens), each printed as text and as JSON. Read from `/usr/bin/time -v` (maximum
# resident set size), with the wall time.
#
#   bench/measure-memory.sh [BUILD_DIR]      (default build/; ROWS=1000000 ROW_MB=100 to change,
#                                             REPORT=path to measure another corvane-report)
#
# Target: peak memory at most 1.2x the file size plus 30 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rows=${ROWS:-1000000}
row_mb=${ROW_MB:-100}

source scripts/setup.sh
corvane_install "${corvane_bench_packages[@]}"
cmake --build "$build" --target corvane-report corvane-make-odd-capture >/dev/null
report=${REPORT:-$build/corvane-report}
captures="$build/bench-captures"
mkdir -p "$captures"

table="$captures/table-${rows}-rows.log"
long="$captures/row-${row_mb}mb.log"
[ -f "$table" ] || "$build/corvane-make-odd-capture" rows "$rows" "$table"
[ -f "$long" ] || "$build/corvane-make-odd-capture" long-row "$row_mb" "$long"

# measure NAME FILE [OPTION]: one row of the table.
measure() {
    local name=$1 file=$2 option=${3:-}
    local bytes stats kib seconds
    bytes=$(stat -c %s "$file")
    # shellcheck disable=SC2086
    stats=$(/usr/bin/time -v "$report" $option "$file" 2>&1 >/dev/null)
    kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' <<<"$stats")
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' <<<"$stats")
    awk -v name="$name" -v bytes="$bytes" -v kib="$kib" -v wall="$seconds" 'BEGIN {
        limit = (1.2 * bytes + 30 * 1048576) / 1048576
        rss = kib / 1024
        printf "%-24s %8.1f %9.1f %6.2fx %8.1f  %-5s %9s\n", name, bytes / 1e6, rss,
               rss * 1048576 / bytes, limit, rss <= limit ? "met" : "over", wall
    }'
}

printf '%-24s %8s %9s %7s %8s  %-5s %9s\n' capture MB "RSS MiB" "x file" "limit" target wall
measure "${rows} rows, text" "$table"
measure "${rows} rows, --json" "$table" --json
measure "one ${row_mb} MB row, text" "$long"
measure "one ${row_mb} MB row, --json" "$long" --json
