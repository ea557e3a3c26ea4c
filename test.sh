#!/usr/bin/env bash
# Runs the tests of both builds, then each fuzz target for a short bounded time, and ends with one line
# "all: N passed, N failed, N skipped". It fails when a test fails, when a test tree ran no test, or
# when a fuzz target the build lists is missing.
set -uo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0 skipped=0 broken=0
failures=()

# One ctest run: its counts join the totals; a run without tests or whose summary is missing is broken.
run_tree() {
  local name=$1 log="$work/$1.log"
  shift
  "$@" ctest --test-dir "$name" --output-on-failure -j "$jobs" 2>&1 | tee "$log"
  local summary total f s
  summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$summary" ]; then
    echo "$name: no test ran" >&2
    broken=$((broken + 1))
    return
  fi
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
  s=$(grep -cE '\((Skipped|Disabled)\)$' "$log")
  if [ "$total" -eq 0 ]; then
    echo "$name: no test ran" >&2
    broken=$((broken + 1))
  fi
  # ctest lists failed tests after this heading; they are named again at the end, next to the totals.
  while IFS= read -r line; do
    failures+=("$name: ${line#"${line%%[![:space:]]*}"}")
  done < <(sed -n '/^The following tests FAILED:/,/^[^[:space:]]/{/^[[:space:]]/p}' "$log")
  failed=$((failed + f))
  skipped=$((skipped + s))
  passed=$((passed + total - f - s))
}

run_tree build env
run_tree build-asan env ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Each fuzzer that ran clean counts as passed; one that found something as failed.
if ls fuzz/*/CMakeLists.txt >/dev/null 2>&1; then
  if [ ! -f build-fuzz/fuzzers.list ]; then
    echo "build-fuzz/fuzzers.list missing: the fuzz build did not run" >&2
    broken=$((broken + 1))
  else
    seconds=${VD_FUZZ_SECONDS:-10}
    while read -r name; do
      [ -n "$name" ] || continue
      f=build-fuzz/fuzzers/$name
      if [ ! -x "$f" ]; then
        echo "fuzz target $name missing" >&2
        failed=$((failed + 1))
        continue
      fi
      # Seed folders go beside the corpus; seed files go in one -seed_inputs list ahead of them.
      seeds=() files=""
      if [ -f "$f.seeds" ]; then
        while IFS= read -r s; do
          if [ -d "$s" ]; then seeds+=("$s"); elif [ -n "$s" ]; then files=${files:+$files,}$s; fi
        done <"$f.seeds"
      fi
      [ -n "$files" ] && seeds=("-seed_inputs=$files" "${seeds[@]}")
      # A per-target limit on the input's length follows the target's largest real input.
      options=()
      if [ -f "$f.options" ]; then
        while IFS= read -r o; do [ -n "$o" ] && options+=("$o"); done <"$f.options"
      fi
      # The target runs in a folder of its own, so nothing it writes lands in the checkout; a crashing
      # input is kept under the build tree.
      here=$PWD run="$work/fuzz-$name" crashes="$PWD/build-fuzz/crashes/$name"
      mkdir -p "build-fuzz/corpus/$name" "$run" "$crashes"
      echo "fuzzing $name for ${seconds}s"
      if (cd "$run" && "$here/$f" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$crashes/" \
        "${options[@]}" "$here/build-fuzz/corpus/$name" "${seeds[@]}") >"build-fuzz/$name.log" 2>&1; then
        passed=$((passed + 1))
      else
        tail -50 "build-fuzz/$name.log"
        failures+=("fuzz: $name (inputs kept in $crashes)")
        failed=$((failed + 1))
      fi
    done <build-fuzz/fuzzers.list
  fi
fi

for line in "${failures[@]}"; do echo "failed: $line"; done
echo "all: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ "$broken" -eq 0 ]
