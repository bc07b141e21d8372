#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (build dir build-fuzz), and runs each one for the given number
# of seconds (default 60), starting from its seed corpus in tests/fuzz/corpus/<harness>/.
#   bash scripts/fuzz.sh [seconds] [harness ...]
# KTB_FUZZ_SEED fixes libFuzzer's random seed (CI sets it, so a short run is repeatable).
# What a harness finds goes to build-fuzz/corpus/<harness>/ (new inputs) and
# build-fuzz/crashes/ (crashing inputs: each becomes a fixture of the ordinary tests with
# its fix). The script fails when any harness crashed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KTB_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
shift || true
bash "$root/scripts/setup.sh" fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DKTB_FUZZ=ON -DKTB_TESTS=OFF -DKTB_BENCH=OFF >/dev/null
if [ "$#" -gt 0 ]; then
  harnesses=("$@")
else
  mapfile -t harnesses <"$build/fuzz_harnesses.txt"
fi
cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/crashes"
failed=()
for h in "${harnesses[@]}"; do
  corpus="$build/corpus/$h"
  mkdir -p "$corpus"
  echo "== $h: ${seconds}s"
  if ! "$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -seed="${KTB_FUZZ_SEED:-0}" \
      -print_final_stats=1 -artifact_prefix="$build/crashes/$h-" "$corpus" "$root/tests/fuzz/corpus/$h" \
      2>"$build/$h.log"; then
    failed+=("$h")
    tail -n 60 "$build/$h.log"
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|cov: ' "$build/$h.log" | tail -n 3 || true
done
if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: crashes in ${failed[*]} (inputs in $build/crashes/)"
  exit 1
fi
echo "fuzz: ${#harnesses[@]} harnesses ran ${seconds}s each without a crash"
