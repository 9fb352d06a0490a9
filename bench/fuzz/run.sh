#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) far longer than CI does and prints the executions
# each reached; the aim is ten million executions per target without a finding.
#
#   bench/fuzz/run.sh [seconds per target, default 3600] [target ...]
#
# A target stops at ten million executions (FUZZ_RUNS) or after the time, whichever comes first.
# Four workers share each target's corpus (FUZZ_WORKERS), and the address sanitizer keeps no
# allocation stacks, which about doubles the speed; to see the stacks of a finding, run the target
# on its input: build-fuzz/<target> <input>. The job-line target is run with short inputs, as a
# job line ends at 64 bytes and longer inputs only repeat the same paths more slowly:
#
#   FUZZ_MAX_LEN=512 bench/fuzz/run.sh 3600 job_lines
set -euo pipefail
cd "$(dirname "$0")/../.."
SECS=${1:-3600}
shift || true
export FUZZ_RUNS=${FUZZ_RUNS:-10000000}
export FUZZ_WORKERS=${FUZZ_WORKERS:-4}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:malloc_context_size=0}
exec bash scripts/fuzz.sh "$SECS" "$@"
