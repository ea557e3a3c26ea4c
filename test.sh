#!/usr/bin/env bash
# Runs the tests of both builds, then each fuzz target for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
log=$(mktemp)
trap 'rm -f "$log"' EXIT
ctest --test-dir build --output-on-failure -j "$jobs" | tee -a "$log"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee -a "$log"
fuzzed=0
if [ -d build-fuzz/fuzzers ]; then
  seconds=${VD_FUZZ_SECONDS:-20}
  for f in build-fuzz/fuzzers/*; do
    [ -f "$f" ] && [ -x "$f" ] || continue
    name=$(basename "$f")
    seeds=()
    [ -f "$f.seeds" ] && seeds=("$(cat "$f.seeds")")
    mkdir -p "build-fuzz/corpus/$name"
    echo "fuzzing $name for ${seconds}s"
    "$f" -max_total_time="$seconds" -print_final_stats=0 "$PWD/build-fuzz/corpus/$name" "${seeds[@]}" \
      >"build-fuzz/$name.log" 2>&1 || { tail -50 "build-fuzz/$name.log"; exit 1; }
    fuzzed=$((fuzzed + 1))
  done
fi
# One closing line over both test runs and the fuzzers (each fuzzer that ran clean counts as passed).
awk -v fuzzed="$fuzzed" '/tests failed out of/ { failed += $4; total += $NF }
  END { printf "all: %d passed, %d failed\n", total - failed + fuzzed, failed }' "$log"
