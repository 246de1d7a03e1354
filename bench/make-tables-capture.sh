#!/usr/bin/env bash
# A capture of MB x 10^6 bytes (CR LF line ends) holding TABLES mapping tables of 25 rows, spread
# evenly through status chatter, each after an "Optical Offset" line: for timing Open Log and the
# listing of every table. The same bytes for the same arguments.
#
#   bench/make-tables-capture.sh OUT [TABLES] [MB]   (default 1000 tables in 100 MB)
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 OUT [TABLES] [MB]" >&2
    exit 2
fi
LC_ALL=C awk -v tables="${2:-1000}" -v mb="${3:-100}" 'BEGIN {
    total = mb * 1000000
    table = 0
    written = 0
    printf "A14 debug monitor V2.3\r\n"
    written += 24
    for (t = 1; t <= tables; t++) {
        # Chatter up to this table'"'"'s share of the bytes (67 bytes a line).
        while (written < total * t / (tables + 0.02)) {
            printf "STATUS chuck=idle vacuum=ok temp=23.%d door=closed prober=ready ok\r\n", written % 10
            written += 67
        }
        line = sprintf("Optical Offset (to slot 1) %d\r\n", 100 + t % 50)
        printf "%s", line
        written += length(line)
        line = "waf#  slot#     min     mid    max    low    mid    high    thickness   status\r\n"
        printf "%s", line
        written += length(line)
        for (i = 1; i <= 25; i++) {
            calc = i * 1000
            meas = calc + (i * 31 + t) % 19 - 9
            line = sprintf("   %d     %d     %d    %d   %d   %d   %d   %d     25.%d     ok\r\n",
                           i, i, calc - 100, calc, calc + 100, meas - 100, meas, meas + 100, i % 10)
            printf "%s", line
            written += length(line)
        }
        printf "> \r\n"
        written += 4
    }
    while (written < total) {
        printf "STATUS chuck=idle vacuum=ok temp=23.%d door=closed prober=ready ok\r\n", written % 10
        written += 67
    }
}' >"$1"
