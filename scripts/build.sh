#!/usr/bin/env bash
# Builds the programs (release build with debug info) into build/; prints the build directory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KTB_BUILD_DIR:-$root/build}
bash "$root/scripts/setup.sh" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKTB_TESTS=OFF -DKTB_BENCH=OFF >&2
cmake --build "$build" -j "$(nproc)" >&2
echo "$build"
