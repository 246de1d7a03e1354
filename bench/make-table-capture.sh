#!/usr/bin/env bash
# A capture whose mapping table has ROWS rows (CR LF line ends), for measuring the window and
# the report with a huge table: the same rows for the same count. With "wrapped", every row's
# Meas - Calc lies beyond 32 bits, so every Delta wraps around.
#
#   bench/make-table-capture.sh OUT ROWS [wrapped]   (1000000 rows make about 83 MB)
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ] || ! [[ $2 =~ ^[1-9][0-9]*$ ]] ||
    { [ $# -eq 3 ] && [ "$3" != wrapped ]; }; then
    echo "usage: $0 OUT ROWS [wrapped]" >&2
    exit 2
fi
LC_ALL=C awk -v rows="$2" -v wrapped="${3:-}" 'BEGIN {
    printf "A14 debug monitor V2.3\r\n> map\r\nOptical Offset (to slot 1) 120\r\n\r\n"
    printf "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n"
    for (i = 1; i <= rows; i++) {
        calc = 1000 + (i * 7919) % 8000
        meas = calc + (i * 31) % 19 - 9
        if (wrapped != "") {
            calc -= 2000000000
            meas += 2000000000
        }
        printf "   %d     %d     %d    %d   %d   %d   %d   %d     25.%d     ok\r\n",
               i, i, calc - 100, calc, calc + 100, meas - 100, meas, meas + 100, i % 10
    }
}' >"$1"
