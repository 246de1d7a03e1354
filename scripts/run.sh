#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the calculator.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target corvane corvane-report
exec build/corvane "$@"
