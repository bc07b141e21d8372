#!/usr/bin/env bash
# Builds the programs (release build with debug info) into build/; prints the build
# directory. With --install [prefix] it then installs the programs and their manual pages
# (prefix /usr/local by default; writing there needs root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KTB_BUILD_DIR:-$root/build}
install=no
prefix=/usr/local
if [ "${1:-}" = "--install" ]; then
  install=yes
  prefix=${2:-/usr/local}
fi
bash "$root/scripts/setup.sh" >&2
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKTB_TESTS=OFF -DKTB_BENCH=OFF >&2
cmake --build "$build" -j "$(nproc)" >&2
if [ "$install" = yes ]; then
  cmake --install "$build" --prefix "$prefix" >&2
fi
echo "$build"
