#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined sanitizers) in their own build
# folder and runs each for the given time, starting from its seed corpus.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#
# FUZZ_WORKERS=n runs n fuzzing processes per target side by side on one corpus (their executions
# are added up); FUZZ_RUNS=n stops a target after n executions in all (whichever comes first, the
# time or the runs); FUZZ_MAX_LEN=n caps the size of the inputs the fuzzer makes up.
# Prints one line per target with its executions; ends with a failure when a target finds a fault
# (the crashing input is kept in $FUZZ_BUILD_DIR/findings/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_PER_TARGET=${1:-60}
shift || true
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
JOBS=${FUZZ_BUILD_JOBS:-4}
WORKERS=${FUZZ_WORKERS:-1}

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
  logs="$FUZZ_BUILD_DIR/logs/$t"
  mkdir -p "$corpus" "$findings"
  rm -rf "$logs" && mkdir -p "$logs"
  # The seeds stay as they are in the repository; what the fuzzer adds lives in the build folder.
  [ -d "fuzz/corpus/$t" ] && cp -n "fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  options=(-max_total_time="$SECONDS_PER_TARGET" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
           -artifact_prefix="$findings/")
  [ -n "${FUZZ_RUNS:-}" ] && options+=(-runs=$(( (FUZZ_RUNS + WORKERS - 1) / WORKERS )))
  [ -n "${FUZZ_MAX_LEN:-}" ] && options+=(-max_len="$FUZZ_MAX_LEN")
  start=$(date +%s)
  # Each worker writes fuzz-<n>.log into the folder it was started in.
  if (cd "$logs" && "$FUZZ_BUILD_DIR/$t" "${options[@]}" -jobs="$WORKERS" -workers="$WORKERS" "$corpus" \
        >"$logs/jobs.log" 2>&1) &&
     ! grep -qE '^(==[0-9]+== ?ERROR|SUMMARY: |.*runtime error:)' "$logs"/fuzz-*.log; then
    result="no finding"
  else
    result="FINDING (see $logs/ and $findings/)"
    failed=1
  fi
  runs=$(cat "$logs"/fuzz-*.log 2>/dev/null | grep -o 'stat::number_of_executed_units: *[0-9]*' |
         grep -o '[0-9]*$' | awk '{ n += $1 } END { print n + 0 }')
  echo "fuzz $t: $runs executions by $WORKERS worker(s) in $(( $(date +%s) - start )) s, $result"
done
exit $failed
