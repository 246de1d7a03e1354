#!/bin/sh
# bench/compare-report.sh REFERENCE NEW FILE...
# Runs two builds of corvane-report on every FILE, plain, with --json, with --sha256 and with
# both, and compares their standard output, standard error and exit code byte for byte.
# Prints one line per difference and a summary; exits 1 when anything differs.
set -u
ref=$1
new=$2
shift 2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
runs=0
differ=0
for file in "$@"; do
    for options in "" "--json" "--sha256" "--json --sha256" "--select all"; do
        # shellcheck disable=SC2086
        "$ref" $options "$file" >"$out/ref.out" 2>"$out/ref.err"
        ref_code=$?
        # shellcheck disable=SC2086
        "$new" $options "$file" >"$out/new.out" 2>"$out/new.err"
        new_code=$?
        runs=$((runs + 1))
        if [ "$ref_code" != "$new_code" ] || ! cmp -s "$out/ref.out" "$out/new.out" ||
            ! cmp -s "$out/ref.err" "$out/new.err"; then
            differ=$((differ + 1))
            echo "DIFFERS: $options $file (exit $ref_code -> $new_code)"
        fi
    done
done
echo "$runs runs, $differ differ"
[ "$differ" = 0 ]
