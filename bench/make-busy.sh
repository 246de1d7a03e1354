#!/usr/bin/env bash
# Leaves this machine's memory fragmented the way a machine that has worked a while is: its
# free memory in small pieces between pages of the page cache, so that the kernel must
# compact or reclaim memory to find a 2 MiB page. Writes two files at once in alternating
# pieces of 64 KiB (their cached pages interleave), reads them back, then deletes one: its
# pages leave holes between the other's. The other file stays (its pages cached) until
# `bench/make-busy.sh --clean`.
#
#   bench/make-busy.sh [BUILD_DIR]   (BUSY_GB=6: the two files together)
#   bench/make-busy.sh --clean [BUILD_DIR]
#
# Prints the free blocks of 2 MiB and more (/proc/buddyinfo) before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
clean=0
if [ "${1:-}" = "--clean" ]; then
    clean=1
    shift
fi
build=${1:-build}
dir="$build/busy"
if [ $clean -eq 1 ]; then
    rm -rf "$dir"
    exit 0
fi
gb=${BUSY_GB:-6}
mkdir -p "$dir"

# Free memory in blocks of 2 MiB or more, in MiB, over every zone.
large_free() {
    awk '/zone/ { for (i = 5 + 9; i <= NF; ++i) mib += $i * 2 ^ (i - 5 - 9) * 2 } END { print mib }' \
        /proc/buddyinfo
}

echo "free memory in blocks of 2 MiB or more: $(large_free) MiB (before)"
python3 - "$dir/busy-kept" "$dir/busy-freed" "$gb" <<'PY'
import sys
kept, freed, gb = sys.argv[1], sys.argv[2], float(sys.argv[3])
piece = b"busy machine page cache filler\n" * 2048  # 64 KiB
pieces = int(gb * 1e9 / 2 / len(piece))
with open(kept, "wb", buffering=0) as a, open(freed, "wb", buffering=0) as b:
    for _ in range(pieces):
        a.write(piece)
        b.write(piece)
PY
cat "$dir/busy-kept" "$dir/busy-freed" >/dev/null
rm -f "$dir/busy-freed"
echo "free memory in blocks of 2 MiB or more: $(large_free) MiB (after; $gb GB written," \
    "$(du -m "$dir/busy-kept" | cut -f1) MiB kept in $dir)"
