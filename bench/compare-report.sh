#!/usr/bin/env bash
# Runs two builds of corvane-report on the same captures and compares what they print: stdout,
# stderr and the exit code, for the text report, --json, --sha256, both, and --select cases.
# Prints one line per capture and exits with 1 when any output differs.
#
#   bench/compare-report.sh OLD NEW [FILES...]
#
# Without FILES: every capture in tests/fixtures/ and the synthetic captures that
# bench/measure.sh made in build/bench-captures/.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_REPORT NEW_REPORT [FILES...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    files=("$here"/tests/fixtures/*.log)
    for f in "$here"/build/bench-captures/*.log; do
        [ -f "$f" ] && files+=("$f")
    done
fi

# Both run under the same name, so a usage text that names the program reads the same.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/old" "$work/new"
ln -s "$old" "$work/old/corvane-report"
ln -s "$new" "$work/new/corvane-report"

cases=("" "--json" "--sha256" "--json --sha256" "--select all" "--select all --json"
       "--select 1,13,25" "--select 1,13,25 --json --sha256")
differ=0
for file in "${files[@]}"; do
    bad=()
    for args in "${cases[@]}"; do
        for build in old new; do
            # shellcheck disable=SC2086 # the case's words are separate arguments
            set +e
            "$work/$build/corvane-report" $args "$file" >"$work/$build.out" 2>"$work/$build.err"
            echo $? >"$work/$build.code"
            set -e
        done
        for part in out err code; do
            cmp -s "$work/old.$part" "$work/new.$part" || bad+=("'$args' $part")
        done
        [ -n "$args" ] || code=$(cat "$work/new.code")
    done
    if [ ${#bad[@]} -eq 0 ]; then
        printf 'same       %s (exit %s without options)\n' "$file" "$code"
    else
        differ=1
        printf 'DIFFERENT  %s: %s\n' "$file" "${bad[*]}"
    fi
done
exit $differ
