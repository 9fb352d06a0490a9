#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined sanitizers) in their own build
# folder and runs each for the given time, starting from its seed corpus.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# Prints one line per target with its executions; ends with a failure when a target finds a fault
# (the crashing input is kept in $FUZZ_BUILD_DIR/findings/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_PER_TARGET=${1:-60}
shift || true
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${FUZZ_BUILD_JOBS:-4}

cmake -S fuzz -B "$FUZZ_BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$FUZZ_BUILD_DIR" -j "$JOBS" >/dev/null

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(grep -v '^$' "$FUZZ_BUILD_DIR/targets.txt")
fi

# Qt must not look for a display or a settings folder of the user.
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for t in "${targets[@]}"; do
  corpus="$FUZZ_BUILD_DIR/corpus/$t"
  findings="$FUZZ_BUILD_DIR/findings/$t"
  mkdir -p "$corpus" "$findings"
  # The seeds stay as they are in the repository; what the fuzzer adds lives in the build folder.
  [ -d "fuzz/corpus/$t" ] && cp -n "fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  log="$FUZZ_BUILD_DIR/$t.log"
  start=$(date +%s)
  if "$FUZZ_BUILD_DIR/$t" -max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 -timeout=10 \
       -rss_limit_mb=2048 -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1; then
    result="no finding"
  else
    result="FINDING (see $log and $findings/)"
    failed=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  echo "fuzz $t: ${runs:-0} executions in $(( $(date +%s) - start )) s, $result"
done
exit $failed
