#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers) and runs each one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KTB_BENCH_BUILD_DIR:-$root/build-bench}
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKTB_TESTS=OFF -DKTB_BENCH=ON
cmake --build "$build" -j "$(nproc)"
for b in "$build"/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2 "$@"
done
