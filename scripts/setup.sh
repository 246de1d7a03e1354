#!/usr/bin/env bash
# Installs the Debian packages the project needs, when any is missing. Sourced by run.sh and
# test.sh; quiet and idempotent: a second run installs nothing.
set -euo pipefail

corvane_packages=(
    cmake ninja-build g++ pkg-config clang-format
    qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libgl-dev
    libgtest-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev
    fonts-liberation2
    poppler-utils # pdftotext and pdfinfo: the record tests read the PDF records
    g++-mingw-w64-x86-64-posix googletest wine wine64
    xvfb xdotool unzip dpkg-dev
    socat # a pseudo-terminal pair behind a COM port of Wine (tests/wine/serial-port-test.sh)
    openbox # a window manager for the system's dialogs under Wine (tests/wine/record-dialog-test.sh)
)
# Installed only by the scripts that need them: bench/measure.sh and fuzz/run.sh (which adds
# the clang runtime of the installed clang version, libclang-rt-N-dev).
corvane_bench_packages=(time)
corvane_fuzz_packages=(clang)

# Only for looking at the window on a virtual screen (scripts/look.sh installs them); xvfb,
# xdotool and openbox are in the list above too, for the Windows window's tests under Wine.
corvane_look_packages=(xvfb xdotool imagemagick openbox)

corvane_missing_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    echo "${missing[@]:-}"
}

# corvane_install PACKAGE...: installs those not yet installed.
corvane_install() {
    local missing
    missing=$(corvane_missing_packages "$@")
    [ -z "$missing" ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: $missing"
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing >/dev/null
}

corvane_install "${corvane_packages[@]}"
