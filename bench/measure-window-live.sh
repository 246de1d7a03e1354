#!/usr/bin/env bash
# The real window on a live session of an hour at 115200 baud (41.5 MB) at 1 MB/s through a
# pseudo-terminal: once with the Input page shown (the capture view following the end), once
# with the Output page (the grid and the results painted as each table arrives); offscreen, and
# under Xvfb with the xcb platform when XVFB=1. Each run takes about 45 s.
#
#   bench/measure-window-live.sh [BUILD_DIR]   (default build/; MB=41.472; PAGES="input output";
#                                               XVFB=1 adds runs on xcb under Xvfb;
#                                               SERIES=DIR keeps every MB's figures there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
mb=${MB:-41.472}
pages=${PAGES:-input output}

cmake --build "$build" --target corvane-window-live-bench >/dev/null
bench="$build/corvane-window-live-bench"

run() {
    local platform=$1 page=$2
    local series=()
    if [ -n "${SERIES:-}" ]; then
        mkdir -p "$SERIES"
        series=(--series "$SERIES/$platform-$page.tsv")
    fi
    if [ "$platform" = xcb ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
            "$bench" --mb "$mb" --page "$page" "${series[@]}"
    else
        QT_QPA_PLATFORM=offscreen "$bench" --mb "$mb" --page "$page" "${series[@]}"
    fi
    echo
}

for page in $pages; do
    run offscreen "$page"
done
if [ -n "${XVFB:-}" ]; then
    for page in $pages; do
        run xcb "$page"
    done
fi
