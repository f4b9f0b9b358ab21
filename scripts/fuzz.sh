#!/usr/bin/env bash
# Fuzzes every reader of the game's hand-edited files with libFuzzer, in the
# checking build (build-asan/, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer).
#
#   scripts/fuzz.sh                 a million inputs for each target
#   scripts/fuzz.sh --runs N        N inputs for each target
#   scripts/fuzz.sh --seconds S     S seconds for each target (what CI runs)
#   scripts/fuzz.sh ... xml saves   only the targets named
#
# Each target starts from its committed seeds (tests/fuzz/seeds/<target>) and
# keeps what it learns in build-asan/fuzz-corpus/<target>. An input that makes
# a target fail is written to build-asan/fuzz-findings/ and the script ends
# with status 1; make it a regression case in the unit tests of the reader
# (tests/unit/damaged_files_test.cpp for meshes and pictures). An input
# that keeps a target busy longer than -timeout is one too: a loop.
# A target with a word list (tests/fuzz/<target>.dict) gets it.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

limit=(-runs=1000000)
chosen=()
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) limit=(-runs="$2"); shift 2 ;;
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    *) chosen+=("$1"); shift ;;
  esac
done
[ ${#chosen[@]} -gt 0 ] || chosen=("${FUZZ_TARGETS[@]}")

install_packages
build_checked "${chosen[@]/%/_fuzz}"

failed=0
mkdir -p "$BUILD_ASAN/fuzz-findings"
for target in "${chosen[@]}"; do
  corpus="$BUILD_ASAN/fuzz-corpus/$target"
  mkdir -p "$corpus"
  log="$BUILD_ASAN/fuzz-findings/$target.log"
  # The level target leaves the engine's reader behind when data.xml ends in
  # a critical error (the game's process ends there); that is no leak to chase.
  leaks=1
  [ "$target" = level ] && leaks=0
  words=()
  [ -f "$ROOT/tests/fuzz/$target.dict" ] && words=(-dict="$ROOT/tests/fuzz/$target.dict")
  ASAN_OPTIONS="detect_leaks=$leaks" "$BUILD_ASAN/tests/fuzz/${target}_fuzz" "${limit[@]}" "${words[@]}" \
    -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$BUILD_ASAN/fuzz-findings/$target-" \
    "$corpus" "$ROOT/tests/fuzz/seeds/$target" >"$log" 2>&1
  status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  seconds=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | grep -o 'in [0-9]*' | grep -o '[0-9]*')
  if [ $status -eq 0 ]; then
    echo "fuzz $target: ${runs:-?} inputs in ${seconds:-?} s, no failure"
  else
    echo "fuzz $target: FAILED after ${runs:-?} inputs; see $log"
    tail -n 40 "$log"
    failed=1
  fi
done
exit $failed
